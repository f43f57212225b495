import { describe, expect, it } from 'vitest'
import type { AgentTeam } from '../../admin'
import type { AgentInsight } from './insights'
import { teamAverage, teamRows, teamTiles } from './team-view'

const figure = (agent_id: string, over: Partial<AgentInsight> = {}): AgentInsight => ({
  agent_id,
  name: `served ${agent_id}`,
  rank: 1,
  assigned: 0,
  resolved: 0,
  open: 0,
  breached_now: 0,
  first_response_hours: null,
  resolution_hours: null,
  response_compliance: null,
  resolution_compliance: null,
  score: 0,
  ...over,
})

const team = (members: AgentTeam['members']): AgentTeam => ({ id: 'T', name: 'Night', member_count: members.length, members })

describe('team rows', () => {
  it('joins every member with its figures; a member without any counts zeros and no compliance', () => {
    const rows = teamRows(
      team([
        { id: 'a', name: 'Ann', email: 'ann@x' },
        { id: 'b', name: '', email: 'bo@x' },
      ]),
      [figure('a', { assigned: 2, score: 40 })],
    )
    expect(rows.map((r) => [r.agent_id, r.name, r.assigned])).toEqual([
      ['a', 'Ann', 2],
      ['b', 'bo@x', 0],
    ])
    expect([rows[1]?.response_compliance, rows[1]?.resolution_compliance, rows[1]?.first_response_hours]).toEqual([-1, -1, null])
  })

  it('falls back from the member name to the served name, then to the e-mail', () => {
    const rows = teamRows(team([{ id: 'a', name: '', email: 'a@x' }]), [figure('a')])
    expect(rows[0]?.name).toBe('served a')
  })

  it.each([
    ['work first, whatever the score', [figure('p', { assigned: 0, score: 99 }), figure('q', { assigned: 1, score: 10 })], ['q', 'p']],
    ['then score descending', [figure('p', { assigned: 1, score: 50 }), figure('q', { assigned: 1, score: 80 })], ['q', 'p']],
    [
      'then resolved descending',
      [figure('p', { assigned: 3, score: 50, resolved: 1 }), figure('q', { assigned: 3, score: 50, resolved: 2 })],
      ['q', 'p'],
    ],
    ['then name', [figure('q', { name: 'Zed' }), figure('p', { name: 'Amy' })], ['p', 'q']],
  ])('orders %s', (_, figures, order) => {
    const members = figures.map((f) => ({ id: f.agent_id, name: f.name, email: '' }))
    expect(teamRows(team(members), figures).map((r) => r.agent_id)).toEqual(order)
  })
})

describe('team averages', () => {
  it.each([
    // first response weighs by assigned over members with the metric: (2×4 + 6×1) / 5
    [
      'first_response_hours',
      [figure('a', { assigned: 4, first_response_hours: 2 }), figure('b', { assigned: 1, first_response_hours: 6 }), figure('c', { assigned: 9 })],
      2.8,
    ],
    // resolution weighs by resolved; a member at 0 hours is left out, not averaged in
    ['resolution_hours', [figure('a', { resolved: 1, resolution_hours: 10 }), figure('b', { resolved: 3, resolution_hours: 0 })], 10],
    ['resolution_hours', [figure('a', { resolved: 0, resolution_hours: 5 })], 0],
    ['first_response_hours', [], 0],
  ] as const)('%s of %j is %d', (metric, rows, expected) => {
    expect(teamAverage([...rows], metric)).toBeCloseTo(expected)
  })
})

describe('team tiles', () => {
  it('sums the members and counts only their duty and presence', () => {
    const t = team([
      { id: 'a', name: 'Ann', email: '' },
      { id: 'b', name: 'Bo', email: '' },
    ])
    const rows = teamRows(t, [figure('a', { assigned: 3, resolved: 2, open: 1, breached_now: 1 }), figure('b', { assigned: 1, open: 1 })])
    const tiles = teamTiles(
      t,
      rows,
      [
        { agent_id: 'a', on_duty_seconds: 3600 },
        { agent_id: 'b', on_duty_seconds: 60 },
        { agent_id: 'outsider', on_duty_seconds: 9999 },
      ],
      [
        { agent_id: 'a', available: true, online: true },
        { agent_id: 'b', available: true, online: false },
        { agent_id: 'outsider', available: true, online: true },
      ],
    )
    expect(tiles).toEqual({
      agents: 2,
      assigned: 4,
      resolved: 2,
      open: 2,
      firstResponse: 0,
      resolution: 0,
      overNow: 1,
      onDutySeconds: 3660,
      checkedInNow: 1,
    })
  })
})
