// The SLA dialog's time fields: minutes or hours on screen, minutes on the wire.
export type TimeUnit = 'minutes' | 'hours'

export function toMinutes(value: string | number, unit: TimeUnit | null): number {
  const n = Number(value === '' ? 0 : value)
  if (!Number.isFinite(n)) return 0
  return Math.round(unit === 'hours' ? n * 60 : n)
}

/** A stored time of at least 60 that is a multiple of 60 is edited in hours, otherwise in minutes. */
export function fromMinutes(minutes: number | undefined): { value: number | ''; unit: TimeUnit } {
  if (typeof minutes !== 'number' || !Number.isFinite(minutes)) return { value: '', unit: 'minutes' }
  if (minutes >= 60 && minutes % 60 === 0) return { value: minutes / 60, unit: 'hours' }
  return { value: minutes, unit: 'minutes' }
}

/** What "Warn before breach" saves: 60 when not a number or 0, never below 1. */
export function warnMinutes(value: string | number): number {
  const n = Number(value)
  if (!Number.isFinite(n) || n === 0 || value === '') return 60
  return Math.max(1, Math.round(n))
}

/** "{n} minute(s)" below 60, "{h} hour(s)" from 60 on (fractions kept), "-" when missing. */
export function timeText(minutes: number | undefined, t: (key: string, options: Record<string, unknown>) => string): string {
  if (typeof minutes !== 'number' || !Number.isFinite(minutes)) return '-'
  if (minutes < 60) return t('wf.sla.minuteCount', { count: minutes })
  const hours = Math.round((minutes / 60) * 100) / 100
  return t('wf.sla.hourCount', { count: hours })
}
