// The storage page's byte-size format and its test for files that belong to no ticket.
import type { StoredFile } from '../../core'

export const NO_TICKET = '00000000-0000-0000-0000-000000000000'

const UNITS = ['KB', 'MB', 'GB', 'TB']

/** Negative → "—"; under 1 024 → bytes; then KB… TB, one decimal only below 10 and above KB. */
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 0) return '—'
  if (bytes < 1024) return `${Math.round(bytes)} B`
  let value = bytes / 1024
  let unit = 0
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024
    unit++
  }
  const whole = value >= 10 || unit === 0
  return `${whole ? Math.round(value) : value.toFixed(1)} ${UNITS[unit]}`
}

export function belongsToTicket(file: Pick<StoredFile, 'ticket_id'>): boolean {
  return Boolean(file.ticket_id) && file.ticket_id !== NO_TICKET
}
