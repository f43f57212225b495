import { describe, expect, it } from 'vitest'
import type { DashboardTicket } from './insights'
import {
  ageText,
  averageResponseText,
  barHeight,
  decisionLinks,
  filterRecent,
  foundText,
  greeting,
  nameFromClaims,
  overTargetText,
  pageButtons,
  priorityTone,
  statusSlices,
  statusTone,
} from './dashboard-rules'

const ticket = (n: number, status: string, priority = 'Low', title = `Ticket ${n}`): DashboardTicket => ({
  id: `t${n}`,
  ticket_number: `TKT-0000${n}`,
  title,
  status_name: status,
  priority,
  agent_name: '',
  created_at: '2026-12-01T10:00:00Z',
})

describe('dashboard texts', () => {
  it.each([
    [0, 'Good morning'],
    [11, 'Good morning'],
    [12, 'Good afternoon'],
    [16, 'Good afternoon'],
    [17, 'Good evening'],
    [23, 'Good evening'],
  ])('hour %i greets %j', (hour, text) => expect(greeting(hour)).toBe(text))

  it.each([
    [{ name: 'Ada Admin', username: 'admin' }, 'Ada Admin'],
    [{ name: ' ', username: 'admin', email: 'a@x' }, 'admin'],
    [{ email: 'a@x' }, 'a@x'],
    [{ name: 3 }, ''],
    [null, ''],
  ])('name from %j', (claims, name) => expect(nameFromClaims(claims)).toBe(name))

  it.each([
    [1500, '1d over'],
    [1440, '1d over'],
    [90, '2h over'],
    [60, '1h over'],
    [45, '45m over'],
  ])('%i minutes over target read %j', (m, text) => expect(overTargetText(m)).toBe(text))

  it.each([
    [125, '2h 5m'],
    [120, '2h'],
    [59.6, '60m'],
    [12.4, '12m'],
    [0, '—'],
    [-3, '—'],
    [null, '—'],
    [undefined, '—'],
  ])('average response %s reads %j', (m, text) => expect(averageResponseText(m)).toBe(text))

  it.each([
    [47.4, '47h'],
    [48, '2 days'],
    [83, '3 days'],
  ])('age of %s hours reads %j', (h, text) => expect(ageText(h)).toBe(text))

  it.each([
    [1, 'ticket'],
    [0, 'tickets'],
    [2, 'tickets'],
  ])('%i found uses %j', (n, word) => expect(foundText(n)).toBe(`${n} ${word} found`))
})

describe('charts', () => {
  it.each([
    [0, [0, 5, 10], 4],
    [10, [0, 5, 10], 120],
    [5, [0, 5, 10], 60],
    [0, [0, 0], 4],
    [1, [1, 300], 4],
  ])('count %i of %j is %i units high', (count, counts, height) => expect(barHeight(count, counts)).toBe(height))

  it('groups recent tickets by trimmed status in order of first appearance', () => {
    const slices = statusSlices([ticket(1, 'Open '), ticket(2, 'Closed'), ticket(3, 'Open'), ticket(4, '')])
    expect(slices).toEqual([
      { name: 'Open', count: 2, percent: 50, colour: '#6366f1' },
      { name: 'Closed', count: 1, percent: 25, colour: '#3b82f6' },
      { name: 'Unknown', count: 1, percent: 25, colour: '#10b981' },
    ])
  })

  it('cycles the six colours', () => {
    const slices = statusSlices(Array.from({ length: 7 }, (_, i) => ticket(i, `S${i}`)))
    expect(slices[6]?.colour).toBe(slices[0]?.colour)
  })
})

describe('recent tickets', () => {
  const tickets = [
    ticket(1, 'Open', 'High', 'Printer offline'),
    ticket(2, 'In Progress', 'Urgent', 'Refund'),
    ticket(3, 'Resolved', 'low', 'Login'),
    ticket(4, 'Closed', 'Medium', 'Printer toner'),
  ]
  it.each([
    [{ search: 'printer', status: 'all', priority: 'all' }, ['t1', 't4']],
    [{ search: 'TKT-00002', status: 'all', priority: 'all' }, ['t2']],
    [{ search: '', status: 'progress', priority: 'all' }, ['t2']],
    [{ search: '', status: 'all', priority: 'low' }, ['t3']],
    [{ search: ' PRINTER ', status: 'closed', priority: 'medium' }, ['t4']],
    [{ search: 'nothing', status: 'all', priority: 'all' }, []],
  ] as const)('filter %j', (f, ids) => {
    expect(filterRecent(tickets, f).map((t) => t.id)).toEqual(ids)
  })

  it.each([
    [1, 1, [1]],
    [1, 5, [1, 2, '…', 5]],
    [3, 5, [1, 2, 3, 4, 5]],
    [5, 9, [1, '…', 4, 5, 6, '…', 9]],
    [9, 9, [1, '…', 8, 9]],
  ] as const)('page %i of %i shows %j', (current, pages, buttons) => {
    expect(pageButtons(current, pages)).toEqual(buttons)
  })

  it.each([
    ['Closed', 'grey'],
    ['Resolved', 'green'],
    ['In Progress', 'blue'],
    ['Waiting', 'violet'],
  ])('status %j is %j', (s, tone) => expect(statusTone(s)).toBe(tone))

  it.each([
    ['Urgent', 'red'],
    ['high', 'orange'],
    ['Medium', 'amber'],
    ['Low', 'green'],
    ['', 'green'],
  ])('priority %j is %j', (p, tone) => expect(priorityTone(p)).toBe(tone))
})

describe('decision report links', () => {
  const reason = (key: string, filter: string) => ({ key, filter, count: 1, label: '', hint: '' })
  it.each([
    ['organization', '/d/tickets?filter=AllActive', '/d/tickets?filter=AllActive&sla_breached=all', '/d/tickets?filter=AllActive&sla_breached=all'],
    ['participant', '/d/tickets?filter=Pending', '/d/tickets?filter=Pending&sla_breached=any', '/d/tickets?filter=WaitingCustomer&sla_breached=any'],
  ])('%s scope', (scope, base, breached, other) => {
    const links = decisionLinks('d', scope)
    expect(links.base).toBe(base)
    expect(links.breached).toBe(breached)
    expect(links.nearing).toBe(`${base}&sla_nearing=any`)
    expect(links.reason(reason('unassigned', 'New'))).toBe('/d/tickets?filter=New&sla_breached=all')
    expect(links.reason(reason('waiting_customer', 'WaitingCustomer'))).toBe(other)
  })
})
