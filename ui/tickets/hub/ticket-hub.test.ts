import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { subscribeTicketHub } from './hub-channel'
import type { HubMessage } from './model/hub-event'
import { batched, handleHubEvent, handleHubEvents, signedInUserId, type HubEffects } from './ticket-hub'

function token(claims: Record<string, unknown>): string {
  const part = btoa(JSON.stringify(claims)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
  return `eyJhbGciOiJub25lIn0.${part}.sig`
}

const ME = 'u-me'
const NOW = 1_760_000_000_000

interface Raised {
  toasts: unknown[][]
  entries: unknown[][]
  desktop: unknown[][]
  refreshes: number
}

let raised: Raised
let published: HubMessage[]
let stopListening: () => void
let path: string

function effects(): HubEffects {
  return {
    toast: (...a) => raised.toasts.push(a),
    addEntry: (...a) => raised.entries.push(a),
    desktop: (...a) => raised.desktop.push(a),
    refreshList: () => (raised.refreshes += 1),
    token: () => token({ user_id: ME }),
    path: () => path,
    now: () => NOW,
  }
}

beforeEach(() => {
  raised = { toasts: [], entries: [], desktop: [], refreshes: 0 }
  published = []
  path = '/demo/dashboard'
  stopListening = subscribeTicketHub((m) => published.push(m))
})

afterEach(() => stopListening())

describe('toast and desktop notification per event', () => {
  it.each([
    {
      name: 'new ticket from a contact',
      type: 'NEW_TICKET',
      data: { id: 't1', ticket_number: 'T-7', title: 'Printer', contact_name: 'Cleo', customer_name: 'Acme' },
      toast: ['New ticket T-7', 'Printer · from Cleo', 'info', 't1'],
      force: false,
    },
    {
      name: 'new ticket without number or name',
      type: 'NEW_TICKET',
      data: { id: 't1', title: 'Printer' },
      toast: ['New ticket', 'Printer', 'info', 't1'],
      force: false,
    },
    {
      name: 'new ticket falls back to the creator',
      type: 'NEW_TICKET',
      data: { id: 't1', ticket_number: 12, title: 'Printer', created_by_name: 'Ada' },
      toast: ['New ticket 12', 'Printer · from Ada', 'info', 't1'],
      force: false,
    },
    {
      name: 'status moved',
      type: 'TICKET_STATUS',
      data: { id: 't2', ticket_number: 'T-8', title: 'VPN', ticket_status_name: 'Closed', previous_status_name: 'Open', changed_by_name: 'Ada' },
      toast: ['T-8 → Closed', 'VPN · Ada moved it from Open to Closed', 'info', 't2'],
      force: true,
    },
    {
      name: 'status set without previous',
      type: 'TICKET_STATUS',
      data: { id: 't2', ticket_number: 'T-8', ticket_status_name: 'Closed', changed_by_name: 'Ada' },
      toast: ['T-8 → Closed', 'Ada set it to Closed', 'info', 't2'],
      force: true,
    },
    {
      name: 'status without anyone',
      type: 'TICKET_STATUS',
      data: { id: 't2', title: 'VPN', ticket_status_name: 'Closed' },
      toast: ['Ticket → Closed', 'VPN · Now Closed', 'info', 't2'],
      force: true,
    },
    {
      name: 'status without number and status',
      type: 'TICKET_STATUS',
      data: { id: 't2' },
      toast: ['Ticket → updated', '', 'info', 't2'],
      force: true,
    },
    {
      name: 'assigned to me',
      type: 'TICKET_ASSIGNED',
      data: { id: 'x', ticket_id: 't3', ticket_number: 'T-9', ticket_title: 'Mail', assigned_agent_user_id: ME, assigned_by_name: 'Bo' },
      toast: ['T-9 assigned to you', 'Mail · by Bo', 'info', 't3'],
      force: true,
    },
    {
      name: 'assigned to nobody in particular, ticket id from id',
      type: 'TICKET_ASSIGNED',
      data: { id: 't3' },
      toast: ['Ticket assigned to you', '', 'info', 't3'],
      force: true,
    },
    {
      name: 'SLA breach',
      type: 'SLA_BREACH',
      data: { ticket_id: 't4', ticket_number: 'T-1', breach_type: 'first response', minutes_left: -5 },
      toast: ['⚠ SLA Breached', 'T-1: first response SLA exceeded (-5)', 'error', 't4'],
      force: false,
    },
    {
      name: 'SLA nearing',
      type: 'SLA_NEARING',
      data: { ticket_id: 't4', ticket_number: 'T-1', breach_type: 'resolution', minutes_left: '10 min' },
      toast: ['⏳ SLA due soon', 'T-1: resolution SLA due soon — 10 min', 'warning', 't4'],
      force: true,
    },
    {
      name: 'SLA nearing without minutes',
      type: 'SLA_NEARING',
      data: { ticket_id: 't4', ticket_number: 'T-1', breach_type: 'resolution' },
      toast: ['⏳ SLA due soon', 'T-1: resolution SLA due soon', 'warning', 't4'],
      force: true,
    },
    {
      name: 'message from someone else',
      type: 'NEW_MESSAGE',
      data: { ticket_id: 't5', ticket_number: 'T-2', ticket_title: 'Wifi', sender_id: 'u-x', sender_name: 'Cleo', preview: 'x'.repeat(100) },
      toast: ['T-2 · Cleo', `Wifi: ${'x'.repeat(80)}`, 'info', 't5'],
      force: true,
      tag: `chat-t5-${NOW}`,
    },
    {
      name: 'message without number, preview or content',
      type: 'NEW_MESSAGE',
      data: { ticket_id: 't5', sender_id: 'u-x' },
      toast: ['💬 New message', 'Sent an attachment', 'info', 't5'],
      force: true,
      tag: `chat-t5-${NOW}`,
    },
    {
      name: 'customer enquiry without contact',
      type: 'CUSTOMER_ENQUIRY',
      data: { ticket_id: 't6', ticket_number: 'T-3', ticket_title: 'Refund' },
      toast: ['T-3 · customer enquiry', 'Refund · The customer asked for an update on WhatsApp', 'info', 't6'],
      force: true,
    },
    {
      name: 'participant added me',
      type: 'PARTICIPANT_ADDED',
      data: { ticket_id: 't7', ticket_number: 'T-4', participant_user_id: ME, added_by_name: 'Bo' },
      toast: ['T-4 added you', 'by Bo', 'info', 't7'],
      force: true,
    },
  ])('$name', ({ type, data, toast, force, tag }) => {
    handleHubEvent({ type, data }, effects())
    expect(raised.toasts).toEqual([toast])
    expect(raised.entries).toEqual([])
    expect(raised.desktop).toEqual([[toast[0], toast[1], toast[3], tag ? { force, tag } : { force }]])
    expect(raised.refreshes).toBe(1)
  })
})

describe('events that raise nothing are still passed on', () => {
  it.each([
    { name: 'own message', type: 'NEW_MESSAGE', data: { ticket_id: 't5', sender_id: ME }, own: true, refresh: 1 },
    { name: 'assigned to another agent', type: 'TICKET_ASSIGNED', data: { ticket_id: 't3', assigned_agent_user_id: 'u-2' }, own: false, refresh: 1 },
    { name: 'another participant', type: 'PARTICIPANT_ADDED', data: { ticket_id: 't3', participant_user_id: 'u-2' }, own: false, refresh: 1 },
    { name: 'unread count', type: 'UNREAD_COUNT', data: { ticket_id: 't3', unread_count: 2 }, own: false, refresh: 1 },
    { name: 'ticket updated', type: 'TICKET_UPDATED', data: { id: 't3' }, own: false, refresh: 0 },
    { name: 'unknown type', type: 'SOMETHING_NEW', data: {}, own: false, refresh: 0 },
    { name: 'resync', type: 'RESYNC', data: {}, own: false, refresh: 1 },
  ])('$name', ({ type, data, own, refresh }) => {
    handleHubEvent({ type, data }, effects())
    expect(raised.toasts).toEqual([])
    expect(raised.desktop).toEqual([])
    expect(raised.refreshes).toBe(refresh)
    expect(published).toEqual([{ type, data: { ...data, is_own_message: own } }])
  })
})

it('a message on the ticket the window shows adds only the entry, with no card', () => {
  path = '/demo/tickets/t5'
  handleHubEvent({ type: 'NEW_MESSAGE', data: { ticket_id: 't5', sender_id: 'u-x', sender_name: 'Cleo', content: 'hi' } }, effects())
  expect(raised.toasts).toEqual([])
  expect(raised.entries).toEqual([['💬 Cleo', 'hi', 'info', 't5']])
  expect(raised.desktop).toHaveLength(1)
})

it('the re-broadcast is a copy: a screen changing it does not change what others get', () => {
  const data = { ticket_id: 't5', sender_id: 'u-x' }
  const stop = subscribeTicketHub((m) => {
    m.data['ticket_id'] = 'changed'
  })
  handleHubEvent({ type: 'UNREAD_COUNT', data }, effects())
  stop()
  expect(data.ticket_id).toBe('t5')
})

describe('signed-in user id from the token payload', () => {
  it.each([
    { claims: { user_id: 'a', id: 'b', sub: 'c' }, id: 'a' },
    { claims: { id: 'b', sub: 'c' }, id: 'b' },
    { claims: { sub: 'c' }, id: 'c' },
    { claims: { user_id: '', sub: 'c' }, id: 'c' },
    { claims: {}, id: '' },
  ])('$claims → "$id"', ({ claims, id }) => {
    expect(signedInUserId(token(claims))).toBe(id)
  })

  it.each(['', 'garbage', 'a.!!!.c'])('unreadable token %j → empty', (t) => {
    expect(signedInUserId(t)).toBe('')
  })
})

describe('a burst is handled as one batch', () => {
  const status = (n: number) => ({ type: 'TICKET_STATUS', data: { id: `t${n}`, ticket_number: `T-${n}`, title: 'Printer', status_name: 'Closed' } })

  it('every screen hears every event, but only the newest alert becomes the card and the notification', () => {
    handleHubEvents([status(1), status(2), status(3)], effects())
    expect(published.map((m) => m.data['id'])).toEqual(['t1', 't2', 't3'])
    expect(raised.toasts).toHaveLength(1)
    expect(raised.toasts[0]?.[3]).toBe('t3')
    expect(raised.entries.map((e) => e[3])).toEqual(['t1', 't2'])
    expect(raised.desktop).toHaveLength(1)
    expect(raised.desktop[0]?.[2]).toBe('t3')
    expect(raised.refreshes).toBeLessThanOrEqual(1)
  })

  it('items arriving within one frame are handed over together, later ones in the next batch', async () => {
    vi.useFakeTimers()
    try {
      const batches: number[][] = []
      const add = batched<number>((items) => batches.push(items), 16)
      add(1)
      add(2)
      add(3)
      expect(batches).toEqual([])
      await vi.advanceTimersByTimeAsync(16)
      add(4)
      await vi.advanceTimersByTimeAsync(16)
      expect(batches).toEqual([[1, 2, 3], [4]])
    } finally {
      vi.useRealTimers()
    }
  })
})
