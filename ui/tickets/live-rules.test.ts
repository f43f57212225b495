import { QueryClient } from '@tanstack/react-query'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { applyLiveEvent } from '../core'
import { historyKey, inboxKey, inboxPrefix, ticketKey } from './api/queries'
import { registerTicketLiveRules } from './live-rules'
import type { InboxPage } from './model/inbox-page'
import { normalizeTicket } from './model/normalize'

const WS = 'demo'
const row = (id: string, unread = 0) =>
  normalizeTicket({ id, title: id, ticket_number: id.toUpperCase(), unread_count: unread, created_at: '2026-12-01T00:00:00Z' })
const first = inboxKey(WS, { filter: 'MyTickets', page: 1, extra: {}, search: '' })
const second = inboxKey(WS, { filter: 'MyTickets', page: 2, extra: {}, search: '' })
const pageOf = (page: number, ...ids: string[]): InboxPage => ({
  items: ids.map((id) => row(id, id === 'b' ? 2 : 0)),
  page,
  total: 20,
  totalPages: 2,
  capped: false,
})

let client: QueryClient
beforeEach(() => {
  vi.useFakeTimers()
  registerTicketLiveRules()
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } })
  client.setQueryData(first, pageOf(1, 'a', 'b'))
  client.setQueryData(second, pageOf(2, 'c', 'b'))
  client.setQueryData(ticketKey(WS, 'b'), { id: 'b' })
  client.setQueryData(historyKey(WS, 'b'), [])
})
afterEach(() => {
  client.clear()
  vi.useRealTimers()
})

const ids = (key: readonly unknown[]) => client.getQueryData<InboxPage>(key)?.items.map((t) => t.id)
const unreadOf = (key: readonly unknown[], id: string) => client.getQueryData<InboxPage>(key)?.items.find((t) => t.id === id)?.unread_count
const invalidated = (key: readonly unknown[]) => client.getQueryState(key)?.isInvalidated === true

describe('what each hub event does to the cached pages', () => {
  it.each([
    // type, data, page 1 afterwards, unread of b on page 1, page 2 afterwards
    ['NEW_MESSAGE on the page', 'NEW_MESSAGE', { ticket_id: 'b', content: 'hello' }, ['b', 'a'], 3, ['c', 'b']],
    ['NEW_MESSAGE elsewhere', 'NEW_MESSAGE', { ticket_id: 'zz' }, ['a', 'b'], 2, ['c', 'b']],
    ['UNREAD_COUNT with its count', 'UNREAD_COUNT', { ticket_id: 'b', unread_count: 5 }, ['b', 'a'], 5, ['c', 'b']],
    ['MARK_AS_READ on every page', 'MARK_AS_READ', { ticket_id: 'b' }, ['a', 'b'], 0, ['c', 'b']],
    ['MARK_AS_READ elsewhere', 'MARK_AS_READ', { ticket_id: 'zz' }, ['a', 'b'], 2, ['c', 'b']],
    ['TICKET_STATUS', 'TICKET_STATUS', { id: 'b' }, ['a', 'b'], 2, ['c', 'b']],
    ['NEW_TICKET', 'NEW_TICKET', { id: 'n' }, ['a', 'b'], 2, ['c', 'b']],
  ] as const)('%s', (_name, type, data, page1, unread, page2) => {
    const before = client.getQueryData(second)
    applyLiveEvent(WS, { type, data }, client)
    expect(ids(first)).toEqual(page1)
    expect(unreadOf(first, 'b')).toBe(unread)
    expect(ids(second)).toEqual(page2)
    if (type === 'MARK_AS_READ' && data.ticket_id === 'b') expect(unreadOf(second, 'b')).toBe(0)
    else expect(client.getQueryData(second)).toBe(before)
  })

  it.each([
    ['TICKET_STATUS', { id: 'b' }, true, true],
    ['TICKET_ASSIGNED', { ticket_id: 'b' }, true, true],
    ['TICKET_UPDATED', { id: 'b' }, true, false],
    ['NEW_TICKET', { id: 'n' }, false, true],
    ['MARK_AS_READ', { ticket_id: 'b' }, false, false],
  ] as const)('%s refreshes the ticket: %s, the lists after a pause: %s', async (type, data, ticket, lists) => {
    applyLiveEvent(WS, { type, data }, client)
    expect(invalidated(ticketKey(WS, 'b'))).toBe(ticket)
    expect(invalidated(historyKey(WS, 'b'))).toBe(ticket)
    expect(invalidated(first)).toBe(false)
    await vi.advanceTimersByTimeAsync(300)
    expect(invalidated(first)).toBe(lists)
  })

  it('a burst refreshes the lists once, after the last event', async () => {
    const refresh = vi.spyOn(client, 'invalidateQueries')
    for (let i = 0; i < 50; i++) {
      applyLiveEvent(WS, { type: 'NEW_TICKET', data: { id: `n${i}` } }, client)
      await vi.advanceTimersByTimeAsync(10)
    }
    expect(invalidated(first)).toBe(false)
    await vi.advanceTimersByTimeAsync(300)
    expect(invalidated(first)).toBe(true)
    const lists = JSON.stringify(inboxPrefix(WS))
    expect(refresh.mock.calls.filter(([f]) => JSON.stringify(f?.queryKey) === lists)).toHaveLength(1)
  })
})
