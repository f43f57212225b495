// The inbox's address keys: what other screens link with, and what the inbox writes back.
import { FILTER_TYPES, type FilterTypeKey } from './ticket'

export const DEFAULT_FILTER: FilterTypeKey = 'MyTickets'
export const DEFAULT_NEARING_MINUTES = 60

export interface InboxAddress {
  /** None when the address names no filter, or one that is not a filter key: the current one stays. */
  filter: FilterTypeKey | null
  page: number
  statusIds: string[]
  /** "mine": my SLA breaches (participant and breached); "all": every breached ticket. */
  slaBreached: 'mine' | 'all' | null
  slaNearing: string | null
  slaNearingMinutes: number
  systemStatus: string | null
  assignedAgentId: string | null
  /** Breach and nearing links open the advanced filters so the choice is visible. */
  openAdvanced: boolean
}

const FILTER_KEYS = new Set<string>(FILTER_TYPES.map((f) => f.key))

export function isFilterKey(value: unknown): value is FilterTypeKey {
  return typeof value === 'string' && FILTER_KEYS.has(value)
}

function positive(value: string | null, fallback: number): number {
  if (value === null || !/^\s*\d+\s*$/.test(value)) return fallback
  const n = Number(value)
  return Number.isSafeInteger(n) && n >= 1 ? n : fallback
}

function nonEmpty(value: string | null): string | null {
  const v = value?.trim() ?? ''
  return v === '' ? null : v
}

export function readAddress(params: URLSearchParams): InboxAddress {
  const filter = params.get('filter')
  const statuses = params.get('ticket_status_ids') ?? params.get('ticket_status_id') ?? ''
  const breached = params.get('sla_breached')?.trim().toLowerCase() ?? ''
  const nearing = nonEmpty(params.get('sla_nearing'))
  const slaBreached = ['1', 'true', 'any'].includes(breached) ? 'mine' : breached === 'all' ? 'all' : null
  return {
    filter: isFilterKey(filter) ? filter : null,
    page: positive(params.get('page'), 1),
    statusIds: statuses
      .split(',')
      .map((s) => s.trim())
      .filter((s) => s !== ''),
    slaBreached,
    slaNearing: nearing,
    slaNearingMinutes: positive(params.get('sla_nearing_minutes'), DEFAULT_NEARING_MINUTES),
    systemStatus: nonEmpty(params.get('system_status')),
    assignedAgentId: nonEmpty(params.get('assigned_agent_id')),
    openAdvanced: slaBreached === 'mine' || nearing !== null,
  }
}

const ADDRESS_ONLY = ['system_status', 'assigned_agent_id', 'sla_breached', 'sla_nearing', 'sla_nearing_minutes']

/**
 * The address after the screen's own change: filter, page and the chosen statuses (dropped when none).
 * A filter change also drops the keys that only arrive from links.
 */
export function writeAddress(
  current: URLSearchParams,
  state: { filter: FilterTypeKey; page: number; statusIds: readonly string[] },
  filterChanged = false,
): URLSearchParams {
  const next = new URLSearchParams(current)
  next.set('filter', state.filter)
  next.set('page', String(state.page))
  next.delete('ticket_status_id')
  if (state.statusIds.length) next.set('ticket_status_ids', state.statusIds.join(','))
  else next.delete('ticket_status_ids')
  if (filterChanged) for (const key of ADDRESS_ONLY) next.delete(key)
  return next
}
