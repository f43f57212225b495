// Small rules of the inbox's presentation.
import { FILTER_TYPES, type CountsKey, type FilterTypeKey, type StatusReference, type TicketCounts } from './ticket'
import type { InboxTicket } from './normalize'

export type Arrangement = 'phone' | 'tablet' | 'desktop'

export function arrangementFor(width: number): Arrangement {
  if (width < 768) return 'phone'
  if (width < 1280) return 'tablet'
  return 'desktop'
}

const ORGANIZATION_WIDE = new Set<FilterTypeKey>(['AllActive', 'AllTickets'])

export function visibleFilters(organizationWide: boolean): FilterTypeKey[] {
  return FILTER_TYPES.map((f) => f.key).filter((k) => organizationWide || !ORGANIZATION_WIDE.has(k))
}

export function isOrganizationWide(filter: FilterTypeKey): boolean {
  return ORGANIZATION_WIDE.has(filter)
}

/** The 14 counts, missing ones 0; the UI key is accepted where the counts key is absent. */
export function readCounts(counts: TicketCounts | null | undefined): Record<FilterTypeKey, number> {
  const out = {} as Record<FilterTypeKey, number>
  for (const f of FILTER_TYPES) {
    const v = counts?.[f.countsKey as CountsKey] ?? counts?.[f.key]
    out[f.key] = typeof v === 'number' && v > 0 ? v : 0
  }
  return out
}

export function isOpenStatus(s: Pick<StatusReference, 'system_status' | 'name'>): boolean {
  if (s.system_status === 0) return true
  if (typeof s.system_status === 'string') return s.system_status.toLowerCase() === 'open'
  return s.name.trim().toLowerCase() === 'open'
}

/** An open ticket someone took reads "In Progress", unless the list is about open tickets. */
export function displayedStatus(
  t: InboxTicket,
  filter: FilterTypeKey,
  selectedStatusIds: readonly string[],
  statuses: readonly StatusReference[],
): string {
  const name = t.ticket_status_name
  const openSelected = statuses.some((s) => selectedStatusIds.includes(s.id) && isOpenStatus(s))
  if (name.toLowerCase() === 'open' && t.assigned_agent_id && filter !== 'Open' && !openSelected) return 'In Progress'
  return name || 'Open'
}

export type StatusTone = 'green' | 'violet' | 'yellow' | 'blue' | 'gray'

export function statusTone(name: string): StatusTone {
  const n = name.toLowerCase()
  if (n.includes('resolv')) return 'green'
  if (n === 'new' || n.includes('open')) return 'violet'
  if (['progress', 'review', 'pending', 'waiting'].some((w) => n.includes(w))) return 'yellow'
  if (n.includes('clos')) return 'blue'
  return 'gray'
}

export interface Elapsed {
  unit: 'year' | 'month' | 'day' | 'hour' | 'minute'
  count: number
}

const STEPS: [Elapsed['unit'], number][] = [
  ['year', 31_536_000],
  ['month', 2_592_000],
  ['day', 86_400],
  ['hour', 3_600],
  ['minute', 60],
]

/** The largest whole unit since the time, or none under a minute ("Just now"). */
export function elapsedSince(iso: string, nowMs: number): Elapsed | null {
  const at = Date.parse(iso)
  if (!Number.isFinite(at)) return null
  const seconds = Math.max(0, Math.floor((nowMs - at) / 1000))
  for (const [unit, size] of STEPS) if (seconds >= size) return { unit, count: Math.floor(seconds / size) }
  return null
}

/** Counts in the options menu and chips: only above zero. */
export function countSuffix(n: number): string {
  return n > 0 ? ` (${n})` : ''
}
