// What hub events do to the tickets area's cached answers. Bursts are coalesced: lists refresh
// 300 ms after the last event, counts 800 ms after.
import type { QueryClient, QueryKey } from '@tanstack/react-query'
import { onLiveEvent, type LiveEventContext } from '../core'
import { countsKey, fetchCounts, historyKey, inboxPrefix, participantsKey, ticketKey } from './api/queries'
import type { InboxPage } from './model/inbox-page'
import { patchMessage, patchRead } from './model/live-patch'

const LIST_DEBOUNCE_MS = 300
const COUNTS_DEBOUNCE_MS = 800

const timers = new Map<string, ReturnType<typeof setTimeout>>()

function debounced(name: string, ms: number, run: () => void): void {
  clearTimeout(timers.get(name))
  timers.set(
    name,
    setTimeout(() => {
      timers.delete(name)
      run()
    }, ms),
  )
}

function later(client: QueryClient, key: QueryKey, ms: number): void {
  debounced(JSON.stringify(key), ms, () => void client.invalidateQueries({ queryKey: key }))
}

// Counts are fetched even with no screen showing them: the window title carries the unread figure.
function countsLater(client: QueryClient, workspace: string): void {
  const key = countsKey(workspace)
  debounced(JSON.stringify(key), COUNTS_DEBOUNCE_MS, () => {
    void client.fetchQuery({ queryKey: key, queryFn: () => fetchCounts(workspace), staleTime: 0 }).catch(() => undefined)
  })
}

const idOf = (data: Readonly<Record<string, unknown>>, ...keys: string[]): string | undefined => {
  for (const k of keys) {
    const v = data[k]
    if (typeof v === 'string' && v !== '') return v
  }
  return undefined
}

function refreshLists({ workspace, client }: LiveEventContext): void {
  later(client, inboxPrefix(workspace), LIST_DEBOUNCE_MS)
  countsLater(client, workspace)
}

function refreshTicket({ workspace, client, event }: LiveEventContext, ...keys: string[]): void {
  const id = idOf(event.data, ...keys)
  if (!id) return
  void client.invalidateQueries({ queryKey: ticketKey(workspace, id) })
  void client.invalidateQueries({ queryKey: historyKey(workspace, id) })
  void client.invalidateQueries({ queryKey: participantsKey(workspace, id) })
}

function patchPages(client: QueryClient, workspace: string, patch: (page: InboxPage) => InboxPage, firstOnly: boolean): void {
  for (const [key, page] of client.getQueriesData<InboxPage>({ queryKey: inboxPrefix(workspace) })) {
    if (!page || (firstOnly && page.page !== 1)) continue
    const next = patch(page)
    if (next !== page) client.setQueryData(key, next)
  }
}

let registered = false

export function registerTicketLiveRules(): void {
  if (registered) return
  registered = true
  onLiveEvent('NEW_TICKET', { patch: refreshLists })
  onLiveEvent('TICKET_STATUS', {
    patch: (c) => {
      refreshLists(c)
      refreshTicket(c, 'id', 'ticket_id')
    },
  })
  for (const type of ['NEW_MESSAGE', 'UNREAD_COUNT']) {
    onLiveEvent(type, {
      patch: (c) => {
        if (!idOf(c.event.data, 'ticket_id')) return
        const now = new Date().toISOString()
        patchPages(c.client, c.workspace, (page) => patchMessage(page, c.event.data, now), true)
        refreshLists(c)
      },
    })
  }
  onLiveEvent('MARK_AS_READ', {
    patch: (c) => {
      const id = idOf(c.event.data, 'ticket_id')
      if (!id) return
      patchPages(c.client, c.workspace, (page) => patchRead(page, id), false)
      countsLater(c.client, c.workspace)
    },
  })
  onLiveEvent('TICKET_ASSIGNED', {
    patch: (c) => {
      refreshLists(c)
      refreshTicket(c, 'ticket_id', 'id')
    },
  })
  for (const type of ['TICKET_UPDATED', 'SLA_NEARING', 'SLA_BREACH', 'PARTICIPANT_ADDED']) {
    onLiveEvent(type, { patch: (c) => refreshTicket(c, 'id', 'ticket_id') })
  }
}
