import { i18n } from './i18n'

function locale(): string {
  return i18n.language || 'en'
}

export function formatNumber(value: number, options?: Intl.NumberFormatOptions): string {
  return new Intl.NumberFormat(locale(), options).format(value)
}

export function formatDateTime(value: Date | number, options: Intl.DateTimeFormatOptions = { dateStyle: 'medium', timeStyle: 'short' }): string {
  return new Intl.DateTimeFormat(locale(), options).format(value)
}

export function formatTime(value: Date | number): string {
  return new Intl.DateTimeFormat(locale(), { hour: '2-digit', minute: '2-digit' }).format(value)
}

export type DurationUnit = 'day' | 'hour' | 'minute'

/** One figure with its unit in the language's short form and `digits` decimals: "45m", "1.5h"; "45 د" in Arabic. */
export function formatUnit(value: number, unit: DurationUnit, digits = 0): string {
  return new Intl.NumberFormat(locale(), {
    style: 'unit',
    unit,
    unitDisplay: 'narrow',
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
  }).format(value)
}

/**
 * Whole minutes as their two largest units, zeros dropped: "45m", "2h", "2h 5m", "1d 1h", "3d";
 * "0m" for less than a minute. Negative or non-finite values give "".
 */
export function formatDuration(minutes: number): string {
  if (!Number.isFinite(minutes) || minutes < 0) return ''
  const whole = Math.floor(minutes)
  const parts: [number, DurationUnit][] = [
    [Math.floor(whole / 1440), 'day'],
    [Math.floor(whole / 60) % 24, 'hour'],
    [whole % 60, 'minute'],
  ]
  const first = parts.findIndex(([n]) => n > 0)
  if (first < 0) return formatUnit(0, 'minute')
  const shown = parts.slice(first, first + 2).filter(([n]) => n > 0)
  return new Intl.ListFormat(locale(), { type: 'unit', style: 'narrow' }).format(shown.map(([n, unit]) => formatUnit(n, unit)))
}
