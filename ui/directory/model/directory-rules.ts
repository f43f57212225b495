// Rules the directory screens share: names and avatars, primary entries, paging and the pages' local
// ticket filters.
import type { ContactRecord } from './contact'

const AVATAR_COLOURS = ['blue', 'violet', 'teal', 'pink', 'yellow', 'cyan'] as const
const ORG_COLOURS = ['violet', 'blue', 'teal', 'yellow', 'pink', 'cyan', 'orange', 'green'] as const

/** First letters of the first two words, upper-cased; "?" without a name. */
export function initials(name: string | undefined): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean)
  if (words.length === 0) return '?'
  return words
    .slice(0, 2)
    .map((w) => w.charAt(0).toUpperCase())
    .join('')
}

export function avatarColour(name: string | undefined): string {
  const first = (name ?? '').trim()
  if (!first) return AVATAR_COLOURS[0]
  return AVATAR_COLOURS[first.charCodeAt(0) % AVATAR_COLOURS.length] ?? AVATAR_COLOURS[0]
}

/** h = 31·h + code over the name, absolute value modulo 8. */
export function organizationColour(name: string): string {
  let h = 0
  for (let i = 0; i < name.length; i++) h = (Math.imul(31, h) + name.charCodeAt(i)) | 0
  return ORG_COLOURS[Math.abs(h) % ORG_COLOURS.length] ?? ORG_COLOURS[0]
}

export function listName(record: Pick<ContactRecord, 'name' | 'company_name' | 'display_name'>): string {
  for (const value of [record.name, record.company_name, record.display_name]) {
    const text = (value ?? '').trim()
    if (text) return text
  }
  return '—'
}

/** Pages from the answer's pagination, else the total over the page size, at least 1. */
export function pageCount(pagination: { total?: number; totalPages?: number; total_pages?: number } | undefined, limit: number): number {
  const given = pagination?.totalPages ?? pagination?.total_pages
  if (given && given > 0) return given
  return Math.max(1, Math.ceil((pagination?.total ?? 0) / limit))
}

interface Primary {
  is_primary: boolean
}

/** Marks entry `index` as the only primary one. */
export function choosePrimary<T extends Primary>(entries: T[], index: number): T[] {
  return entries.map((e, i) => ({ ...e, is_primary: i === index }))
}

/** Removes entry `index`; when it was primary the first remaining one becomes primary. */
export function removeEntry<T extends Primary>(entries: T[], index: number): T[] {
  const removed = entries[index]
  const rest = entries.filter((_, i) => i !== index)
  const first = rest[0]
  if (removed?.is_primary && first && !rest.some((e) => e.is_primary)) rest[0] = { ...first, is_primary: true }
  return rest
}

/** The country's prefix goes in front unless the number already starts with it. */
export function withCountryPrefix(number: string, prefix: string | undefined): string {
  if (!prefix) return number
  if (number.trim().startsWith(prefix)) return number
  return number.trim() === '' ? prefix : `${prefix} ${number.trim()}`
}

export const PRIORITY_NAMES = ['Low', 'Medium', 'High', 'Urgent'] as const

export function priorityName(priority: number | string | undefined): string {
  if (typeof priority === 'string' && isNaN(Number(priority))) return priority
  return PRIORITY_NAMES[Number(priority)] ?? 'Unknown'
}

export interface PageTicket {
  id: string
  ticket_number: string
  title: string
  description?: string
  ticket_status_name?: string
  priority?: number
  created_at?: string
}

export interface TicketFilters {
  search: string
  status: string
  priority: string
}

/** The loaded list narrowed by the page's filters: text in title, number or description; status and priority by name. */
export function filterTickets(tickets: PageTicket[], f: TicketFilters): PageTicket[] {
  const q = f.search.trim().toLowerCase()
  return tickets.filter((t) => {
    if (q && ![t.title, t.ticket_number, t.description ?? ''].some((v) => v.toLowerCase().includes(q))) return false
    if (f.status && (t.ticket_status_name || 'Open').toLowerCase() !== f.status.toLowerCase()) return false
    if (f.priority && priorityName(t.priority) !== f.priority) return false
    return true
  })
}

export const NO_FILTERS: TicketFilters = { search: '', status: '', priority: '' }

export function hasFilters(f: TicketFilters): boolean {
  return f.search.trim() !== '' || f.status !== '' || f.priority !== ''
}

/** Decimal degrees with six decimals, as the map picker writes them. */
export function coordinate(value: number): string {
  return value.toFixed(6)
}

/** A clicked map point as an address row keeps it: latitude clamped, longitude wrapped into −180…180. */
export function pickedPoint(lat: number, lng: number): { latitude: string; longitude: string } {
  const wrapped = ((((lng + 180) % 360) + 360) % 360) - 180
  return { latitude: coordinate(Math.max(-90, Math.min(90, lat))), longitude: coordinate(wrapped) }
}

/** Typed coordinates the map can centre on, or null when either is blank, not a number or out of range. */
export function typedPoint(latitude: string | undefined, longitude: string | undefined): [number, number] | null {
  const lat = (latitude ?? '').trim()
  const lng = (longitude ?? '').trim()
  if (!lat || !lng) return null
  const a = Number(lat)
  const b = Number(lng)
  if (!Number.isFinite(a) || !Number.isFinite(b) || Math.abs(a) > 90 || Math.abs(b) > 180) return null
  return [a, b]
}
