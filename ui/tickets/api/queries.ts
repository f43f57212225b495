// The tickets area's cached reads: keys, query functions and the hub rules that keep them current.
import type { QueryClient } from '@tanstack/react-query'
import { keyPrefix, serviceData, serviceKey } from '../../core'
import { inboxRequest, readInboxAnswer, type InboxPage } from '../model/inbox-page'
import type { FilterTypeKey, TicketExtraFilters } from '../model/ticket'
import { ticketsApi } from './tickets-api'

export const AREA = 'tickets'

export interface InboxArgs {
  filter: FilterTypeKey
  page: number
  extra: TicketExtraFilters
  search: string
}

export const inboxKey = (nick: string, args: InboxArgs) => serviceKey(nick, AREA, 'inbox', { ...args })
export const countsKey = (nick: string) => serviceKey(nick, AREA, 'counts')
export const ticketKey = (nick: string, id: string) => serviceKey(nick, AREA, 'ticket', { id })
export const historyKey = (nick: string, id: string) => serviceKey(nick, AREA, 'status-history', { id })
export const participantsKey = (nick: string, id: string) => serviceKey(nick, AREA, 'participants', { id })

export const LIST_FAILED = 'Failed to load tickets'

/** One inbox page; an unread answer that says it failed keeps what the cache had. */
export async function fetchInboxPage(nick: string, args: InboxArgs, client?: QueryClient): Promise<InboxPage> {
  const request = inboxRequest(args.filter, args.page, args.extra, args.search)
  const call = () => {
    if (request.kind === 'unread') return ticketsApi.unread(nick, request.args)
    if (request.kind === 'search') return ticketsApi.search(nick, request.args)
    return ticketsApi.list(nick, request.args)
  }
  const body = await serviceData(call, LIST_FAILED).catch((err: unknown) => {
    console.error('[API] fetchTickets error:', err)
    throw err
  })
  const page = readInboxAnswer(body, request, args.filter)
  if (page) return page
  const kept = client?.getQueryData<InboxPage>(inboxKey(nick, args))
  if (kept) return kept
  throw new Error(LIST_FAILED)
}

export async function fetchCounts(nick: string): Promise<unknown> {
  const body = await serviceData<{ data?: { data?: unknown } | unknown }>(() => ticketsApi.counts(nick), 'Failed to load counts').catch(
    (err: unknown) => {
      console.error('[API] fetchTicketCounts error:', err)
      throw err
    },
  )
  const data = (body as { data?: unknown }).data
  return data && typeof data === 'object' && 'data' in data ? (data as { data: unknown }).data : data
}

/** Every cached inbox page of the workspace. */
export const inboxPrefix = (nick: string) => keyPrefix(nick, AREA, 'inbox')
