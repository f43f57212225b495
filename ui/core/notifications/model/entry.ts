import { i18n } from '../../i18n/i18n'
export type DisplayKind = 'info' | 'success' | 'warning' | 'error'

/** A notification as the service lists it. */
export interface NotificationRecord {
  id: string
  title: string
  body?: string
  type?: string
  ticket_id?: string | null
  created_at?: string
  read_at?: string | null
}

export interface NotificationEntry {
  id: string
  title: string
  body: string
  type: DisplayKind
  eventType: string
  ticketId?: string
  createdAt: number
  read: boolean
  local: boolean
}

export function kindOfEvent(eventType: string | undefined): DisplayKind {
  if (eventType === 'SLA_BREACH') return 'error'
  if (eventType === 'SLA_NEARING') return 'warning'
  return 'info'
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

export function entryFromRecord(record: NotificationRecord, now: number): NotificationEntry {
  const created = Date.parse(text(record.created_at))
  const ticketId = text(record.ticket_id)
  return {
    id: text(record.id),
    title: text(record.title),
    body: text(record.body),
    type: kindOfEvent(record.type),
    eventType: text(record.type),
    ...(ticketId ? { ticketId } : {}),
    createdAt: Number.isNaN(created) ? now : created,
    read: record.read_at !== null && record.read_at !== undefined && record.read_at !== '',
    local: false,
  }
}

export interface ListAnswer {
  entries: NotificationEntry[]
  unread: number
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

// The list answer's `data` holds `notifications` and, usually, `unread_count`; null when the
// answer is not of that shape, so a broken answer leaves the shown list alone.
export function parseListAnswer(body: unknown, now: number): ListAnswer | null {
  const data = isRecord(body) ? body['data'] : undefined
  if (!isRecord(data) || !Array.isArray(data['notifications'])) return null
  const entries = data['notifications'].filter(isRecord).map((r) => entryFromRecord(r as unknown as NotificationRecord, now))
  const count = data['unread_count']
  const unread = typeof count === 'number' && Number.isFinite(count) ? Math.max(0, Math.trunc(count)) : entries.filter((e) => !e.read).length
  return { entries, unread }
}

/** "9+" style badge text. */
export function cappedCount(count: number, cap: number): string {
  return count > cap ? `${cap}+` : String(count)
}

export function ageText(createdAt: number, now: number, locale?: string): string {
  const seconds = Math.floor((now - createdAt) / 1000)
  if (seconds < 60) return i18n.t('age.now', { ns: 'core' })
  if (seconds < 3600) return i18n.t('age.minutes', { ns: 'core', count: Math.floor(seconds / 60) })
  if (seconds < 86400) return i18n.t('age.hours', { ns: 'core', count: Math.floor(seconds / 3600) })
  return new Date(createdAt).toLocaleDateString(locale ?? i18n.language)
}
