// What one inbox page asks for and how its answer is read.
import { extraFilterParams, type CustomFieldFilter } from './extra-filters'
import { normalizeTicket, type InboxTicket } from './normalize'
import { FILTER_TYPES, type FilterTypeKey, type FilterTypeWire, type TicketExtraFilters, type TicketRecord } from './ticket'

export const PAGE_SIZE = 10

export interface FieldRow {
  fieldId: string
  value: string
}

/** The advanced filter selections, including those that only arrive through the address. */
export interface AdvancedFilters {
  statusIds: string[]
  slaPolicyId: string
  assigneeId: string
  fieldRows: FieldRow[]
  mySlaBreaches: boolean
  allBreached: boolean
  systemStatus: string
  slaNearing: string
  slaNearingMinutes: number
}

export const NO_ADVANCED: AdvancedFilters = {
  statusIds: [],
  slaPolicyId: '',
  assigneeId: '',
  fieldRows: [{ fieldId: '', value: '' }],
  mySlaBreaches: false,
  allBreached: false,
  systemStatus: '',
  slaNearing: '',
  slaNearingMinutes: 60,
}

/** The field types, by field id, decide between exact and partial matching. */
export function buildExtraParams(a: AdvancedFilters, fieldTypes: Readonly<Record<string, string>> = {}): TicketExtraFilters {
  const customFields: CustomFieldFilter[] = a.fieldRows
    .filter((r) => r.fieldId !== '' && r.value.trim() !== '')
    .map((r) => ({ field_definition_id: r.fieldId, value: r.value, field_type: fieldTypes[r.fieldId] ?? 'text' }))
  return extraFilterParams({
    slaPolicyId: a.slaPolicyId,
    slaNearing: a.slaNearing,
    slaNearingMinutes: a.slaNearingMinutes > 0 ? a.slaNearingMinutes : null,
    ticketStatusIds: a.statusIds,
    assignedAgentId: a.assigneeId,
    systemStatus: a.systemStatus,
    customFields,
    participantOnly: a.mySlaBreaches,
    slaBreached: a.mySlaBreaches || a.allBreached,
  })
}

export function wireOf(filter: FilterTypeKey): FilterTypeWire {
  return FILTER_TYPES.find((f) => f.key === filter)?.filterType ?? 'my_tickets'
}

export type InboxRequest =
  | { kind: 'unread'; args: { page: number; limit: number } }
  | { kind: 'list'; args: { page: number; limit: number; filter_type: FilterTypeWire } & TicketExtraFilters }
  | { kind: 'search'; args: { q: string; page: number; limit: number; filter_type: FilterTypeWire } & TicketExtraFilters }

/** Unread without any advanced choice has its own operation; a search asks for its filter (or "recently"). */
export function inboxRequest(filter: FilterTypeKey, page: number, extra: TicketExtraFilters, search = ''): InboxRequest {
  const q = search.trim()
  if (q !== '') return { kind: 'search', args: { q, page, limit: PAGE_SIZE, filter_type: wireOf(filter), ...extra } }
  if (filter === 'Unread' && Object.keys(extra).length === 0) return { kind: 'unread', args: { page, limit: PAGE_SIZE } }
  return { kind: 'list', args: { page, limit: PAGE_SIZE, filter_type: wireOf(filter), ...extra } }
}

export interface InboxPage {
  items: InboxTicket[]
  page: number
  total: number
  totalPages: number
  /** The service stopped counting: the total is a floor ("1,000+"). */
  capped: boolean
}

interface ListBody {
  success?: boolean
  total?: number
  data?: {
    items?: TicketRecord[]
    total?: number
    pagination?: { page?: number; total?: number; totalPages?: number; total_capped?: boolean }
  }
}

const isClosed = (t: InboxTicket) => t.ticket_status_name.trim().toLowerCase() === 'closed'

/** None when an unread answer says it failed: the rows on screen stay. */
export function readInboxAnswer(body: unknown, request: InboxRequest, filter: FilterTypeKey): InboxPage | null {
  const b = (body && typeof body === 'object' ? body : {}) as ListBody
  if (request.kind === 'unread' && b.success !== true) return null
  let items = (b.data?.items ?? []).map(normalizeTicket)
  if (filter === 'Unread') items = items.filter((t) => !isClosed(t))
  const pagination = b.data?.pagination
  const total = Number(pagination?.total ?? 0) || 0
  const fallbackPages = request.kind === 'unread' ? 1 : Math.max(1, Math.ceil(total / PAGE_SIZE))
  return {
    items,
    page: request.kind === 'list' && pagination?.page ? Number(pagination.page) : request.args.page,
    total,
    totalPages: Math.max(1, Number(pagination?.totalPages ?? fallbackPages) || 1),
    capped: pagination?.total_capped === true,
  }
}

/** The selections an address brings in; the dialog's other choices stay as they were. */
export function advancedFromAddress(
  a: {
    statusIds: string[]
    slaBreached: 'mine' | 'all' | null
    slaNearing: string | null
    slaNearingMinutes: number
    systemStatus: string | null
    assignedAgentId: string | null
  },
  current: AdvancedFilters,
): AdvancedFilters {
  return {
    ...current,
    statusIds: a.statusIds,
    mySlaBreaches: a.slaBreached === 'mine' ? true : current.mySlaBreaches,
    allBreached: a.slaBreached === 'all',
    slaNearing: a.slaNearing ?? '',
    slaNearingMinutes: a.slaNearingMinutes,
    systemStatus: a.systemStatus ?? '',
    assigneeId: a.assignedAgentId ?? current.assigneeId,
  }
}

/** A filter change forgets what only the address could set, and keeps the dialog's own choices. */
export function advancedAfterFilterChange(a: AdvancedFilters): AdvancedFilters {
  return { ...a, systemStatus: '', assigneeId: '', allBreached: false }
}

export function hasAdvanced(extra: TicketExtraFilters): boolean {
  return Object.keys(extra).length > 0
}
