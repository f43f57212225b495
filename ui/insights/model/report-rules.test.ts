import { describe, expect, test } from 'vitest'
import type { ReportTicket } from './insights'
import {
  csvField,
  DEFAULT_FILTERS,
  detectField,
  fieldValue,
  filterTickets,
  filtersFromQuery,
  filtersToQuery,
  groupCounts,
  minutesText,
  reportQuery,
  viewTickets,
  type ReportFilters,
} from './report-rules'

const base: ReportTicket = {
  id: '',
  ticket_number: '',
  title: '',
  ticket_status_name: 'Open',
  priority: 1,
  assigned_agent_id: 'a1',
  assigned_agent_name: 'Ada',
  contact_name: '',
  customer_name: '',
  created_at: '2026-03-01T10:00:00Z',
  unread_count: 0,
  sla_policy_breached: false,
  sla_response_elapsed_minutes: null,
  sla_response_target_minutes: null,
  sla_resolution_elapsed_minutes: null,
  sla_resolution_target_minutes: null,
  custom_field_values: [],
}
const t = (id: string, extra: Partial<ReportTicket> = {}): ReportTicket => ({
  ...base,
  id,
  ticket_number: `TKT-${id}`,
  title: `Ticket ${id}`,
  ...extra,
})

const tickets = [
  t('1', { contact_name: 'Noor Haddad', custom_field_values: [{ field_label: 'Ticket Type', display_value: 'Bug' }] }),
  t('2', { ticket_status_name: 'Closed', custom_field_values: [{ field_label: 'type', display_value: 'Question' }] }),
  t('3', {
    assigned_agent_id: null,
    assigned_agent_name: null,
    sla_response_status: 'Breached',
    custom_field_values: [{ field_label: 'Type', display_value: ' Bug ' }],
  }),
  t('4', { ticket_status_name: 'In Progress', assigned_agent_id: 'a2', priority: 3, sla_policy_breached: true }),
  t('5', { assigned_agent_id: null, assigned_agent_name: null, ticket_status_name: 'Closed' }),
  t('6', {
    ticket_status_name: 'Resolved',
    customer_name: 'Harbour Logistics',
    custom_field_values: [{ field_label: 'Product', display_value: 'Printer' }],
  }),
]
const f = (patch: Partial<ReportFilters> = {}): ReportFilters => ({ ...DEFAULT_FILTERS, ...patch })
const ids = (list: ReportTicket[]) => list.map((x) => x.id)

describe('the report on the loaded tickets', () => {
  test.each([
    ['everything', f(), ['1', '2', '3', '4', '5', '6']],
    ['search in title, number, contact and customer', f({ ticketSearch: 'HARBOUR' }), ['6']],
    ['search a contact', f({ ticketSearch: 'noor' }), ['1']],
    ['unassigned agent', f({ agent: 'unassigned' }), ['3', '5']],
    ['one agent', f({ agent: 'a2' }), ['4']],
    ['status open drops closed, resolved and in progress', f({ status: 'open' }), ['1', '3']],
    ['status pending keeps open, in progress and resolved', f({ status: 'pending' }), ['1', '3', '4', '6']],
    ['status closed', f({ status: 'closed' }), ['2', '5']],
    ['status SLA breached and not closed', f({ status: 'sla_breached' }), ['3', '4']],
    ['priority', f({ priority: '3' }), ['4']],
    ['type value', f({ typeFilter: 'Bug' }), ['1', '3']],
  ])('%s', (_name, filters, expected) => {
    expect(ids(filterTickets(tickets, filters))).toEqual(expected)
  })

  test('views: the breached view respects the filters, the unassigned view ignores them', () => {
    const filtered = filterTickets(tickets, f({ ticketSearch: 'Ticket 4' }))
    expect(ids(viewTickets(tickets, filtered, 'sla_breached'))).toEqual(['4'])
    expect(ids(viewTickets(tickets, filtered, 'unassigned'))).toEqual(['3'])
    expect(ids(viewTickets(tickets, filtered, 'all'))).toEqual(['4'])
  })

  test('grouping counts over agent, status and priority only, most first, unknown values as Unspecified', () => {
    expect(groupCounts(tickets, f({ ticketSearch: 'nothing matches' }), undefined, 'type')).toEqual([
      { value: 'Unspecified', count: 3 },
      { value: 'Bug', count: 2 },
      { value: 'Question', count: 1 },
    ])
    expect(groupCounts(tickets, f({ status: 'closed' }), undefined, 'product')).toEqual([{ value: 'Unspecified', count: 2 }])
  })

  test('a field value: exact label first, then a label holding the name; blank values skipped', () => {
    const field = { id: 'f', label: 'Product', name: 'product_line' }
    const x = t('x', {
      custom_field_values: [
        { field_label: 'Main product area', display_value: 'Printers' },
        { field_label: 'product', display_value: '  ' },
        { field_label: ' PRODUCT ', display_value: ' Scanner ' },
      ],
    })
    expect(fieldValue(x, field, 'product')).toBe('Scanner')
    expect(fieldValue(t('y', { custom_field_values: [{ field_label: 'Main product area', display_value: 'Printers' }] }), field, 'product')).toBe(
      'Printers',
    )
    expect(
      detectField(
        [
          { id: '1', label: 'Severity', name: 'sev' },
          { id: '2', label: 'Kind', name: 'ticket_type' },
        ],
        'type',
      )?.id,
    ).toBe('2')
  })
})

describe('the route query and the service query', () => {
  test('only what differs from the defaults is written, and read back the same', () => {
    const filters = f({ agent: 'unassigned', tab: 'unassigned', ticketSearch: '  printer ', from: '2026-03-01' })
    const q = filtersToQuery(filters)
    expect(q.toString()).toBe('agent=unassigned&from=2026-03-01&tab=unassigned&ticketSearch=printer')
    expect(filtersFromQuery(q)).toEqual({ ...filters, ticketSearch: 'printer' })
  })

  test('unknown values fall back to their defaults', () => {
    expect(filtersFromQuery(new URLSearchParams('status=everything&tab=x&priority=9&from=yesterday'))).toEqual(DEFAULT_FILTERS)
  })

  test('the service is asked for the agent, priority and whole local days', () => {
    const q = reportQuery(f({ agent: ' a7 ', priority: '0', from: '2026-01-01', to: '2026-01-31' }))
    expect(q).toEqual({
      filter_type: 'all',
      assigned_agent_id: 'a7',
      priority: '0',
      created_after: new Date('2026-01-01T00:00:00').toISOString(),
      created_before: new Date('2026-01-31T23:59:59').toISOString(),
    })
    expect(reportQuery(f({ agent: 'unassigned' }))).toEqual({ filter_type: 'all' })
  })
})

describe('texts', () => {
  test.each([
    [null, '—'],
    [45, '45m'],
    [60, '1h'],
    [130, '2h 10m'],
  ])('%s minutes read %s', (m, text) => expect(minutesText(m)).toBe(text))

  test.each([
    ['plain', '"plain"'],
    ['say "hi"', '"say ""hi"""'],
    ['=1+1', `"'=1+1"`],
    ['+SUM(A1)', `"'+SUM(A1)"`],
    ['-2', `"'-2"`],
    ['@cmd', `"'@cmd"`],
  ])('CSV field %j is %s', (value, csv) => expect(csvField(value)).toBe(csv))
})
