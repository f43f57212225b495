import { describe, expect, test } from 'vitest'
import type { ReportTicket } from './insights'
import { agentCsv, agingBuckets, csvName, durationText, resolutionTiming, statusColumns, summarize, workloadOf } from './agent-report'

const t = (status: string, extra: Partial<ReportTicket> = {}): ReportTicket =>
  ({
    id: status,
    ticket_number: 'TKT-1',
    title: 'T',
    ticket_status_name: status,
    priority: 1,
    assigned_agent_id: 'a',
    assigned_agent_name: 'Ada',
    contact_name: '',
    customer_name: '',
    created_at: '2026-03-01T00:00:00Z',
    unread_count: 0,
    sla_policy_breached: false,
    sla_response_elapsed_minutes: null,
    sla_response_target_minutes: null,
    sla_resolution_elapsed_minutes: null,
    sla_resolution_target_minutes: null,
    custom_field_values: [],
    ...extra,
  }) as ReportTicket

describe('an agent’s summary', () => {
  test('8 resolved of 10 gives a rate of 80 %, and the statuses are counted by name', () => {
    const tickets = [...Array.from({ length: 8 }, () => t('Resolved')), t('Open'), t('Closed', { sla_status: 'Breached' })]
    const s = summarize(tickets)
    expect([s.assigned, s.resolved, s.closed, s.pending, s.active, s.slaBreached, s.resolutionRate]).toEqual([10, 8, 1, 9, 1, 1, 80])
    expect(s.statusCounts).toEqual({ Resolved: 8, Open: 1, Closed: 1 })
  })

  test('a status name comes from the ticket, else the workspace list, else Unknown', () => {
    const s = summarize([t('', { ticket_status_id: 's1' }), t('', { status: ' Waiting ' }), t('')], [{ id: 's1', name: 'On Hold' }])
    expect(s.statusCounts).toEqual({ 'On Hold': 1, Waiting: 1, Unknown: 1 })
  })

  test.each([
    [5, 'normal'],
    [6, 'busy'],
    [10, 'busy'],
    [20, 'high'],
    [21, 'overloaded'],
  ] as const)('%i active tickets: %s', (n, level) => expect(workloadOf(n)).toBe(level))

  test('status columns: workspace statuses in their order, then the others by name; never Open or Closed', () => {
    const a = summarize([t('Waiting Customer'), t('Open'), t('Closed'), t('Escalated'), t('In Progress'), t('Resolved')])
    expect(
      statusColumns(
        [a],
        [
          { name: 'Resolved', sort_order: 4 },
          { name: 'Waiting Customer', sort_order: 2 },
        ],
      ),
    ).toEqual(['Waiting Customer', 'Resolved', 'Escalated'])
  })
})

describe('times and aging', () => {
  test.each([
    [null, '—'],
    [-5, '—'],
    [45 * 60_000, '45m'],
    [2 * 3600_000, '2h'],
    [125 * 60_000, '2h 5m'],
    [90_000_000, '1d 1h'],
    [3 * 86_400_000, '3d'],
  ])('%s ms read %s', (ms, text) => expect(durationText(ms)).toBe(text))

  test('resolution timing from created and resolved times', () => {
    const r = resolutionTiming([
      t('Resolved', { resolved_at: '2026-03-01T02:00:00Z' }),
      t('Resolved', { resolved_at: '2026-03-02T00:00:00Z' }),
      t('Open'),
    ])
    expect(r).toEqual({ count: 2, average: 13 * 3600_000, fastest: 2 * 3600_000, slowest: 24 * 3600_000 })
  })

  test('aging counts only unfinished tickets', () => {
    const now = Date.parse('2026-03-10T00:00:00Z')
    const at = (days: number) => new Date(now - days * 86_400_000).toISOString()
    const tickets = [
      t('Open', { created_at: at(0.5) }),
      t('Open', { created_at: at(2) }),
      t('Open', { created_at: at(5) }),
      t('Open', { created_at: at(30) }),
      t('Closed', { created_at: at(30) }),
      t('Resolved', { created_at: at(2) }),
    ]
    expect(agingBuckets(tickets, now)).toEqual([1, 1, 1, 1])
  })
})

describe('the CSV', () => {
  test('header, quoted fields with doubled quotes, formula-like text kept as text', () => {
    const csv = agentCsv([t('Open', { ticket_number: 'TKT-7', title: 'Says "hi"', contact_name: '=cmd|calc', created_at: '2025-03-05T10:00:00Z' })])
    const [header, row] = csv.split('\n')
    expect(header).toBe('Ticket#,Title,Customer,Priority,Status,SLA,Created,Last Activity,Resolved')
    expect(row).toBe(`"TKT-7","Says ""hi""","'=cmd|calc","Medium","Open","","05 Mar 2025","—","—"`)
  })

  test('the file is named after the agent and the UTC day', () => {
    expect(csvName('Ada Admin', new Date('2026-12-31T23:00:00Z'))).toBe('agent-Ada-Admin-2026-12-31.csv')
    expect(csvName('  ')).toMatch(/^agent-report-\d{4}-\d{2}-\d{2}\.csv$/)
  })
})
