import { describe, expect, it } from 'vitest'
import { readAddress, writeAddress } from './inbox-address'
import { advancedAfterFilterChange, advancedFromAddress, buildExtraParams, inboxRequest, NO_ADVANCED, readInboxAnswer } from './inbox-page'
import { arrangementFor, displayedStatus, readCounts, visibleFilters } from './inbox-rules'
import { followUp, patchMessage, patchRead } from './live-patch'
import { normalizeTicket } from './normalize'
import type { StatusReference, TicketRecord } from './ticket'
import { inboxKey, moveCursor, isTyping, detailKey } from './keys'
import { countsKey, inboxKey as inboxCacheKey, ticketKey } from '../api/queries'

const addr = (q: string) => readAddress(new URLSearchParams(q))

describe('inbox address', () => {
  it.each([
    ['', { filter: null, page: 1, statusIds: [], slaBreached: null, openAdvanced: false }],
    ['filter=Unread&page=3', { filter: 'Unread', page: 3 }],
    ['filter=AllTickets', { filter: 'AllTickets' }],
    ['filter=%3Cscript%3E&page=-3', { filter: null, page: 1 }],
    ['page=0', { page: 1 }],
    ['page=2abc', { page: 1 }],
    ['page=1.5', { page: 1 }],
    ['ticket_status_ids=a,b,,c', { statusIds: ['a', 'b', 'c'] }],
    ['ticket_status_id=a', { statusIds: ['a'] }],
    ['ticket_status_ids=a&ticket_status_id=b', { statusIds: ['a'] }],
    ['sla_breached=1', { slaBreached: 'mine', openAdvanced: true }],
    ['sla_breached=true', { slaBreached: 'mine', openAdvanced: true }],
    ['sla_breached=any', { slaBreached: 'mine', openAdvanced: true }],
    ['sla_breached=all', { slaBreached: 'all', openAdvanced: false }],
    ['sla_breached=maybe', { slaBreached: null }],
    ['sla_nearing=1', { slaNearing: '1', slaNearingMinutes: 60, openAdvanced: true }],
    ['sla_nearing=1&sla_nearing_minutes=30', { slaNearingMinutes: 30 }],
    ['sla_nearing=1&sla_nearing_minutes=-5', { slaNearingMinutes: 60 }],
    ['system_status=2&assigned_agent_id=u1', { systemStatus: '2', assignedAgentId: 'u1' }],
  ])('%s', (query, expected) => {
    expect(addr(query)).toMatchObject(expected)
  })

  it('writes filter, page and statuses, and a filter change drops the link-only keys', () => {
    const current = new URLSearchParams(
      'filter=New&page=4&ticket_status_id=x&system_status=2&assigned_agent_id=u&sla_breached=all&sla_nearing=1&other=keep',
    )
    const same = writeAddress(current, { filter: 'New', page: 2, statusIds: ['a', 'b'] })
    expect(Object.fromEntries(same)).toEqual({
      filter: 'New',
      page: '2',
      ticket_status_ids: 'a,b',
      system_status: '2',
      assigned_agent_id: 'u',
      sla_breached: 'all',
      sla_nearing: '1',
      other: 'keep',
    })
    const changed = writeAddress(current, { filter: 'Open', page: 1, statusIds: [] }, true)
    expect(Object.fromEntries(changed)).toEqual({ filter: 'Open', page: '1', other: 'keep' })
  })
})

describe('extra filter parameters', () => {
  const types = { f1: 'select', f2: 'text' }
  it.each([
    ['nothing chosen', {}, {}],
    ['policy and statuses', { slaPolicyId: 'p', statusIds: ['s1', 's2'] }, { sla_policy_id: 'p', ticket_status_ids: 's1,s2' }],
    ['nearing with minutes', { slaNearing: '1', slaNearingMinutes: 30 }, { sla_nearing: '1', sla_nearing_minutes: '30' }],
    ['nearing without minutes', { slaNearing: '1', slaNearingMinutes: 0 }, { sla_nearing: '1', sla_nearing_minutes: '60' }],
    ['my breaches', { mySlaBreaches: true }, { participant_only: 'true', sla_breached: 'any' }],
    ['all breached', { allBreached: true }, { sla_breached: 'any' }],
    ['assignee and category', { assigneeId: 'u', systemStatus: '2' }, { assigned_agent_id: 'u', system_status: '2' }],
    [
      'custom fields: blank rows dropped, exact for select, partial for text',
      {
        fieldRows: [
          { fieldId: 'f1', value: 'gold' },
          { fieldId: 'f2', value: '  ab ' },
          { fieldId: '', value: 'x' },
          { fieldId: 'f2', value: '  ' },
        ],
      },
      {
        cf_filters: JSON.stringify([
          { field_definition_id: 'f1', value: 'gold', op: 'eq' },
          { field_definition_id: 'f2', value: 'ab', op: 'ilike' },
        ]),
      },
    ],
  ])('%s', (_, choice, expected) => {
    expect(buildExtraParams({ ...NO_ADVANCED, ...choice }, types)).toEqual(expected)
  })

  it('an address brings its selections in, a filter change forgets the link-only ones', () => {
    const a = advancedFromAddress(addr('sla_breached=all&system_status=3&assigned_agent_id=u&ticket_status_ids=s'), {
      ...NO_ADVANCED,
      slaPolicyId: 'p',
    })
    expect(a).toMatchObject({ allBreached: true, systemStatus: '3', assigneeId: 'u', statusIds: ['s'], slaPolicyId: 'p', mySlaBreaches: false })
    expect(advancedAfterFilterChange(a)).toMatchObject({ allBreached: false, systemStatus: '', assigneeId: '', statusIds: ['s'], slaPolicyId: 'p' })
  })
})

describe('which operation a page uses', () => {
  it.each([
    ['Unread without extras', 'Unread', {}, '', 'unread'],
    ['Unread with an extra', 'Unread', { sla_policy_id: 'p' }, '', 'list'],
    ['a filter', 'Open', {}, '', 'list'],
    ['a search', 'Open', {}, ' printer ', 'search'],
    ['blank search', 'Open', {}, '   ', 'list'],
  ] as const)('%s', (_, filter, extra, search, kind) => {
    const r = inboxRequest(filter, 2, extra, search)
    expect(r.kind).toBe(kind)
    if (r.kind !== 'unread') expect(r.args.filter_type).toBe(filter === 'Open' ? 'open_status' : 'unread')
  })

  it('reads totals, pages, the cap, and keeps closed tickets out of Unread', () => {
    const list = {
      success: true,
      data: {
        items: [
          { id: 'a', status_name: 'Closed' },
          { id: 'b', status_name: 'Open' },
        ],
        pagination: { page: 2, total: 1000, totalPages: 100, total_capped: true },
      },
    }
    const r = inboxRequest('Open', 2, {})
    expect(readInboxAnswer(list, r, 'Open')).toMatchObject({ page: 2, total: 1000, totalPages: 100, capped: true })
    expect(readInboxAnswer(list, inboxRequest('Unread', 1, {}), 'Unread')?.items.map((t) => t.id)).toEqual(['b'])
    expect(readInboxAnswer({ success: false }, inboxRequest('Unread', 1, {}), 'Unread')).toBeNull()
    expect(readInboxAnswer({ success: true, data: { items: [] } }, r, 'Open')).toMatchObject({ total: 0, totalPages: 1, page: 2 })
  })
})

const ticket = (over: Partial<TicketRecord> = {}) =>
  normalizeTicket({ id: 'x', ticket_number: 'T-1', title: 't', created_at: '2026-12-01T00:00:00Z', ...over })

describe('normalising a listed ticket', () => {
  it.each([
    ['status_name only', { status_name: 'Waiting' }, 'ticket_status_name', 'Waiting'],
    ['nested status', { ticket_status: { id: 's', name: 'Nested' } }, 'ticket_status_name', 'Nested'],
    ['nested status id', { ticket_status: { id: 's', name: 'Nested' } }, 'ticket_status_id', 's'],
    ['contact alternative', { contact: { display_name: 'Dana' } }, 'contact_name', 'Dana'],
    ['customer code', { customer: { code: 'C1', name: 'Acme' } }, 'code', 'C1'],
    ['no creator', {}, 'created_by_name', 'Unknown'],
    [
      'activity from the last message',
      { last_message_at: '2026-12-05T00:00:00Z', updated_at: '2026-12-04T00:00:00Z' },
      'activity_at',
      '2026-12-05T00:00:00Z',
    ],
    ['activity from the change', { updated_at: '2026-12-04T00:00:00Z' }, 'activity_at', '2026-12-04T00:00:00Z'],
    ['no unread count', {}, 'unread_count', 0],
  ] as const)('%s', (_, over, key, value) => {
    expect(ticket(over as Partial<TicketRecord>)[key]).toEqual(value)
  })
  it('a custom value without display value shows its value', () => {
    expect(ticket({ custom_field_values: [{ field_definition_id: 'f', field_label: 'Tier', value: 'gold' }] }).custom_field_values[0]).toMatchObject({
      display_value: 'gold',
      display_color: '',
    })
  })
})

describe('live patching', () => {
  const page = {
    items: [ticket({ id: 'a' }), ticket({ id: 'b', unread_count: 2, last_message_preview: 'old' })],
    page: 1,
    total: 2,
    totalPages: 1,
    capped: false,
  }
  const now = '2026-12-31T10:00:00.000Z'
  it.each([
    [
      'a count in the event',
      { ticket_id: 'b', unread_count: 7, preview: 'hi', last_message_at: '2026-12-31T09:00:00Z' },
      7,
      'hi',
      '2026-12-31T09:00:00Z',
    ],
    ['no count: one more', { ticket_id: 'b', content: 'x'.repeat(100) }, 3, 'x'.repeat(80), now],
    ['own message: unchanged count', { ticket_id: 'b', is_own_message: true }, 2, 'old', now],
  ])('%s', (_, data, unread, preview, at) => {
    const next = patchMessage(page, data, now)
    expect(next.items.map((t) => t.id)).toEqual(['b', 'a'])
    expect(next.items[0]).toMatchObject({ unread_count: unread, last_message_preview: preview, last_message_at: at, activity_at: at })
  })
  it('leaves the page alone when the ticket is not on it', () => {
    expect(patchMessage(page, { ticket_id: 'zz' }, now)).toBe(page)
    expect(patchRead(page, 'a')).toBe(page)
    expect(patchRead(page, 'b').items[1]?.unread_count).toBe(0)
  })
  it.each([
    ['NEW_TICKET', {}, 1, 'refresh'],
    ['NEW_TICKET', {}, 3, 'first-page'],
    ['TICKET_STATUS', { id: 'a' }, 2, 'refresh'],
    ['TICKET_STATUS', {}, 1, 'none'],
    ['NEW_MESSAGE', { ticket_id: 'a' }, 1, 'refresh'],
    ['NEW_MESSAGE', { ticket_id: 'a' }, 2, 'first-page'],
    ['UNREAD_COUNT', {}, 2, 'none'],
    ['MARK_AS_READ', { ticket_id: 'a' }, 2, 'none'],
  ] as const)('%s on page %s: %s', (type, data, at, expected) => {
    expect(followUp(type, data, at)).toBe(expected)
  })
})

describe('presentation rules', () => {
  it.each([
    [320, 'phone'],
    [767, 'phone'],
    [768, 'tablet'],
    [1279, 'tablet'],
    [1280, 'desktop'],
    [2560, 'desktop'],
  ] as const)('width %s is %s', (width, arrangement) => {
    expect(arrangementFor(width)).toBe(arrangement)
  })
  it('organization-wide filters only with the right', () => {
    expect(visibleFilters(false)).not.toContain('AllActive')
    expect(visibleFilters(false)).toHaveLength(12)
    expect(visibleFilters(true)).toHaveLength(14)
  })
  it('counts take the counts key, else the UI key, else 0', () => {
    expect(readCounts({ my_tickets: 3, Unread: 2 })).toMatchObject({ MyTickets: 3, Unread: 2, Open: 0 })
  })
  const open: StatusReference = { id: 'o', name: 'Open', system_status: 0, order_number: 1 }
  it.each([
    ['open and assigned', { status_name: 'Open', assigned_agent_id: 'u' }, 'MyTickets', [], 'In Progress'],
    ['open under the Open filter', { status_name: 'Open', assigned_agent_id: 'u' }, 'Open', [], 'Open'],
    ['open with Open selected', { status_name: 'open', assigned_agent_id: 'u' }, 'MyTickets', ['o'], 'open'],
    ['open, nobody', { status_name: 'Open' }, 'MyTickets', [], 'Open'],
    ['no status', {}, 'MyTickets', [], 'Open'],
  ] as const)('%s', (_, over, filter, selected, shown) => {
    expect(displayedStatus(ticket(over as Partial<TicketRecord>), filter, selected, [open])).toBe(shown)
  })
})

describe('cache keys', () => {
  it('name the workspace, the area, the operation and the arguments', () => {
    const args = { filter: 'Open' as const, page: 2, extra: { sla_policy_id: 'p' }, search: '' }
    expect(inboxCacheKey('demo', args)).toEqual(['demo', 'tickets', 'inbox', args])
    expect(countsKey('demo')).toEqual(['demo', 'tickets', 'counts', {}])
    expect(ticketKey('demo', 'id')).toEqual(['demo', 'tickets', 'ticket', { id: 'id' }])
    expect(inboxCacheKey('other', args)).not.toEqual(inboxCacheKey('demo', args))
  })
})

describe('keys', () => {
  const input = { tagName: 'INPUT', getAttribute: () => null } as unknown as EventTarget
  const div = { tagName: 'DIV', getAttribute: () => null } as unknown as EventTarget
  it.each([
    ['j', div, 'down'],
    ['ArrowDown', div, 'down'],
    ['k', div, 'up'],
    ['Enter', div, 'open'],
    ['x', div, 'select'],
    ['/', div, 'search'],
    ['?', div, 'help'],
    ['j', input, null],
    ['q', div, null],
  ] as const)('%s', (key, target, action) => {
    expect(inboxKey({ key, target })).toBe(action)
  })
  it('never with a modifier, and the detail keys', () => {
    expect(inboxKey({ key: 'j', ctrlKey: true, target: div })).toBeNull()
    expect(detailKey({ key: 'a', target: div })).toBe('assign')
    expect(detailKey({ key: 's', target: input })).toBeNull()
    expect(isTyping({ tagName: 'DIV', isContentEditable: true, getAttribute: () => null } as unknown as EventTarget)).toBe(true)
  })
  it.each([
    [-1, 5, 'down', 0],
    [4, 5, 'down', 4],
    [0, 5, 'up', 0],
    [2, 0, 'down', -1],
  ] as const)('cursor %s of %s %s → %s', (at, count, key, to) => {
    expect(moveCursor(at, count, key)).toBe(to)
  })
})
