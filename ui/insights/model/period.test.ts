import { describe, expect, test } from 'vitest'
import type { AgentInsight, TicketInsights } from './insights'
import {
  callsFor,
  focusDay,
  hoursText,
  initialPeriod,
  percentText,
  ticketCounts,
  topPerformer,
  weightedAverage,
  windowOf,
  type Period,
} from './period'

const base: Period = { range: '30d', from: '2026-03-01', to: '2026-03-10', day: '2026-03-05' }

describe('the period', () => {
  test('starts on the last 30 days with a window 29 days back to today', () => {
    expect(initialPeriod(new Date('2026-03-31T23:30:00Z'))).toEqual({ range: '30d', from: '2026-03-02', to: '2026-03-31', day: '2026-03-31' })
  })

  test.each([
    ['7d', null, { tickets: { kind: 'range', range: '7d' }, agents: { range: '7d' }, participants: '7d', sla: '7d' }],
    [
      'custom_range',
      { from: '2026-03-01', to: '2026-03-10' },
      {
        tickets: { kind: 'window', from: '2026-03-01', to: '2026-03-10' },
        agents: { range: '30d', from: '2026-03-01', to: '2026-03-10' },
        participants: '30d',
        sla: '30d',
      },
    ],
    [
      'day',
      { from: '2026-03-05', to: '2026-03-05' },
      {
        tickets: { kind: 'day', date: '2026-03-05' },
        agents: { range: '30d', from: '2026-03-05', to: '2026-03-05' },
        participants: '30d',
        sla: '30d',
      },
    ],
  ] as const)('%s: window %j and its four calls', (range, window, calls) => {
    const p = { ...base, range }
    expect(windowOf(p)).toEqual(window)
    expect(callsFor(p)).toEqual(calls)
  })

  test('clicking a trend day focuses the screen on that day', () => {
    expect(focusDay(base, '2026-03-07')).toEqual({ ...base, range: 'day', day: '2026-03-07' })
  })
})

const ticket = (status: string) => ({ id: status, ticket_number: '', priority: 0, created_at: '', status_name: status })

describe('ticket counts', () => {
  const data: TicketInsights = {
    total: 9,
    open: 4,
    closed: 3,
    pending: 2,
    trend: [],
    tickets: [ticket('Open'), ticket('Reopened'), ticket('Closed'), ticket('Resolved'), ticket('In Progress')],
  }
  test('a range takes the service’s counts, the third being the resolved ones', () => {
    expect(ticketCounts(data, false)).toEqual({ total: 9, open: 4, closed: 3, resolved: 2 })
  })
  test('a single day counts its listed tickets by status text', () => {
    expect(ticketCounts(data, true)).toEqual({ total: 5, open: 2, closed: 1, resolved: 2 })
  })
})

const agent = (assigned: number, resolved: number, first: number | null, resolution: number | null): AgentInsight => ({
  agent_id: `a${assigned}${resolved}`,
  name: 'A',
  rank: 1,
  assigned,
  resolved,
  open: assigned - resolved,
  breached_now: 0,
  first_response_hours: first,
  resolution_hours: resolution,
  response_compliance: null,
  resolution_compliance: null,
  score: 0,
})

describe('derived figures and formats', () => {
  test('averages are weighted by assigned (first response) and resolved (resolution) tickets', () => {
    const agents = [agent(10, 2, 1, 10), agent(30, 6, 3, null), agent(0, 0, null, null)]
    expect(weightedAverage(agents, 'first_response_hours')).toBeCloseTo((10 * 1 + 30 * 3) / 40)
    expect(weightedAverage(agents, 'resolution_hours')).toBeCloseTo((2 * 10) / 8, 5)
    expect(weightedAverage([agent(0, 0, 5, 5)], 'resolution_hours')).toBe(0)
  })

  test('the top performer is the first agent with assigned work', () => {
    const idle = agent(0, 0, null, null)
    const busy = agent(3, 1, 1, 1)
    expect(topPerformer([idle, busy])).toBe(busy)
    expect(topPerformer([idle])).toBeNull()
  })

  test.each([
    [null, '—'],
    [0, '—'],
    [2, '2.0h'],
    [3, '3.0h'],
    [47.9, '47.9h'],
    [60, '2.5d'],
  ])('%s hours read %s', (hours, text) => expect(hoursText(hours)).toBe(text))

  test.each([
    [null, '—'],
    [-1, '—'],
    [0, '0%'],
    [89.5, '90%'],
  ])('%s percent reads %s', (value, text) => expect(percentText(value)).toBe(text))
})
