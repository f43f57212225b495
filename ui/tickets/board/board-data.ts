// The board's server data: pages, kanban rows, counts and statuses, keyed per workspace, and
// what live events do to them.
import type { QueryClient } from '@tanstack/react-query'
import { json, keyPrefix, onLiveEvent, op, serviceData, serviceKey } from '../../core'
import { ticketsApi, ticketStatusApi } from '../api'
import { normalizeTicket, type InboxTicket } from '../model/normalize'
import { FILTER_TYPES, type StatusReference, type TicketCounts, type TicketExtraFilters, type TicketRecord } from '../model/ticket'
import { KANBAN_LIMIT, PAGE_SIZE, type BoardFilter } from './board-model'

export const AREA = 'tickets'
const PAGE_OP = 'board-page'
const KANBAN_OP = 'board-kanban'

export interface BoardPage {
  rows: InboxTicket[]
  total: number
  pages: number
}

export interface BulkChange {
  ticket_ids: string[]
  status_id?: string
  priority?: number
  assigned_agent_id?: string
}

export const bulkApi = {
  update: op({ method: 'POST', path: '/api/tickets/bulk', query: ['organization_id'], body: json<BulkChange>() }),
}

export function wireFilter(filter: BoardFilter): string {
  return FILTER_TYPES.find((f) => f.key === filter)?.filterType ?? 'my_tickets'
}

interface ListAnswer {
  data?: { items?: TicketRecord[]; pagination?: { total?: number; totalPages?: number }; total?: number }
}

function toPage(body: ListAnswer): BoardPage {
  const items = body.data?.items ?? []
  const total = body.data?.pagination?.total ?? body.data?.total ?? 0
  return { rows: items.map(normalizeTicket), total, pages: Math.max(1, body.data?.pagination?.totalPages ?? 1) }
}

export const boardKeys = {
  page: (nick: string, args: { filter: BoardFilter; page: number; search: string; extra: TicketExtraFilters }) =>
    serviceKey(nick, AREA, PAGE_OP, args),
  kanban: (nick: string, filter: BoardFilter, extra: TicketExtraFilters) => serviceKey(nick, AREA, KANBAN_OP, { filter, extra }),
  counts: (nick: string) => serviceKey(nick, AREA, 'board-counts'),
  statuses: (nick: string) => serviceKey(nick, AREA, 'board-statuses'),
  detail: (nick: string, id: string) => serviceKey(nick, AREA, 'board-detail', { id }),
}

/** `extra`: the advanced filters' parameters, sent with every list and search. */
export async function loadPage(nick: string, filter: BoardFilter, page: number, search: string, extra: TicketExtraFilters = {}): Promise<BoardPage> {
  const q = search.trim()
  const call = q
    ? () => ticketsApi.search(nick, { q, filter_type: wireFilter(filter) || 'recently', page: 1, limit: PAGE_SIZE, ...extra })
    : () => ticketsApi.list(nick, { filter_type: wireFilter(filter), page, limit: PAGE_SIZE, ...extra })
  return toPage(await serviceData<ListAnswer>(call, 'Failed to load tickets'))
}

export async function loadKanban(nick: string, filter: BoardFilter, extra: TicketExtraFilters = {}): Promise<InboxTicket[]> {
  const body = await serviceData<ListAnswer>(
    () => ticketsApi.list(nick, { filter_type: wireFilter(filter), page: 1, limit: KANBAN_LIMIT, ...extra }),
    'Failed to load tickets',
  )
  return toPage(body).rows
}

export async function loadCounts(nick: string): Promise<TicketCounts> {
  const body = await serviceData<{ data?: TicketCounts & { data?: TicketCounts } }>(() => ticketsApi.counts(nick), '')
  return body.data?.data ?? body.data ?? {}
}

export async function loadStatuses(nick: string): Promise<StatusReference[]> {
  const body = await serviceData<{ data?: { items?: StatusReference[] } }>(() => ticketStatusApi.filter(nick, { page: 1, limit: 100 }), '')
  return [...(body.data?.items ?? [])].sort((a, b) => a.order_number - b.order_number)
}

/** Applies `change` to the row with `id` in every cached board page and kanban list of the workspace. */
export function patchRows(client: QueryClient, nick: string, id: string, change: (row: InboxTicket) => InboxTicket): void {
  // A list without the row stays the same object, so what shows it does not render again.
  const patched = (rows: InboxTicket[]) => (rows.some((r) => r.id === id) ? rows.map((r) => (r.id === id ? change(r) : r)) : rows)
  client.setQueriesData<BoardPage>({ queryKey: keyPrefix(nick, AREA, PAGE_OP) }, (page) => {
    if (!page) return page
    const rows = patched(page.rows)
    return rows === page.rows ? page : { ...page, rows }
  })
  client.setQueriesData<InboxTicket[]>({ queryKey: keyPrefix(nick, AREA, KANBAN_OP) }, (rows) => rows && patched(rows))
}

function idOf(data: Readonly<Record<string, unknown>>): string {
  const id = data['id'] ?? data['ticket_id']
  return typeof id === 'string' ? id : ''
}

const counts = (workspace: string) => [keyPrefix(workspace, AREA, 'board-counts')]

onLiveEvent('TICKET_STATUS', {
  patch: ({ workspace, event, client }) =>
    patchRows(client, workspace, idOf(event.data), (r) => normalizeTicket({ ...r, ...(event.data as Partial<TicketRecord>) } as TicketRecord)),
  invalidate: ({ workspace, event }) => [...counts(workspace), [...keyPrefix(workspace, AREA, 'board-detail'), { id: idOf(event.data) }]],
})
onLiveEvent('NEW_TICKET', {
  invalidate: ({ workspace }) => [...counts(workspace), keyPrefix(workspace, AREA, PAGE_OP), keyPrefix(workspace, AREA, KANBAN_OP)],
})
for (const type of ['TICKET_ASSIGNED', 'TICKET_UPDATED']) {
  onLiveEvent(type, {
    invalidate: ({ workspace }) => [
      ...counts(workspace),
      keyPrefix(workspace, AREA, PAGE_OP),
      keyPrefix(workspace, AREA, KANBAN_OP),
      keyPrefix(workspace, AREA, 'board-detail'),
    ],
  })
}
for (const type of ['NEW_MESSAGE', 'UNREAD_COUNT']) {
  onLiveEvent(type, {
    patch: ({ workspace, event, client }) => {
      const d = event.data
      patchRows(client, workspace, idOf(d), (r) => {
        const at = typeof d['last_message_at'] === 'string' ? d['last_message_at'] : r.last_message_at
        const preview = typeof d['preview'] === 'string' ? d['preview'] : typeof d['content'] === 'string' ? d['content'] : r.last_message_preview
        const unread = typeof d['unread_count'] === 'number' ? d['unread_count'] : type === 'NEW_MESSAGE' ? r.unread_count + 1 : r.unread_count
        return { ...r, last_message_at: at, last_message_preview: preview, activity_at: at ?? r.activity_at, unread_count: unread }
      })
    },
    invalidate: ({ workspace }) => counts(workspace),
  })
}
onLiveEvent('MARK_AS_READ', {
  patch: ({ workspace, event, client }) => patchRows(client, workspace, idOf(event.data), (r) => ({ ...r, unread_count: 0 })),
})
