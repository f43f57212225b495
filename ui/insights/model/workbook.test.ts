// @vitest-environment node
// The exported workbook as an independent reader sees it: Debian's openpyxl, run on the written bytes.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, expect, test } from 'vitest'
import type { ReportTicket } from './insights'
import { exportName, sheetOf } from './report-rules'
import { workbookBytes } from './workbook'

const dir = mkdtempSync(join(tmpdir(), 'quelt-workbook-'))
afterAll(() => rmSync(dir, { recursive: true, force: true }))

const READ = `
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
ws = book.active
print(json.dumps({
  "sheets": book.sheetnames,
  "rows": [[c.value for c in row] for row in ws.iter_rows()],
  "types": sorted({c.data_type for row in ws.iter_rows() for c in row if c.value is not None}),
  "widths": [ws.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width for i in range(ws.max_column)],
}))
`

function ticket(extra: Partial<ReportTicket>): ReportTicket {
  return {
    id: 'x',
    ticket_number: 'TKT-1',
    title: 'Printer jammed',
    ticket_status_name: 'Open',
    priority: 2,
    assigned_agent_id: 'a1',
    assigned_agent_name: 'Ada Admin',
    contact_name: 'Noor Haddad',
    customer_name: 'Haddad Trading',
    created_at: '2026-03-05T10:00:00Z',
    unread_count: 0,
    sla_policy_breached: false,
    sla_response_status: 'breached',
    sla_response_elapsed_minutes: 130,
    sla_response_target_minutes: 120,
    sla_resolution_elapsed_minutes: null,
    sla_resolution_target_minutes: null,
    custom_field_values: [],
    ...extra,
  }
}

test('sheet, headers, text cells, custom-field columns in locale order, widths, formulas kept as text', async () => {
  const tickets = [
    ticket({
      custom_field_values: [
        { field_label: 'Zone', display_value: 'North' },
        { field_label: ' Équipe ', display_value: 'Tier 2' },
      ],
    }),
    ticket({
      ticket_number: 'TKT-2',
      title: '=HYPERLINK("http://evil.test","click")',
      contact_name: '',
      customer_name: '+SUM(A1:A9)',
      assigned_agent_id: null,
      assigned_agent_name: null,
      ticket_status_name: 'Closed',
      sla_response_status: '',
      custom_field_values: [{ field_label: 'Area', display_value: '@cmd' }],
    }),
  ]
  const sheet = sheetOf(tickets, 'unassigned', () => '05 Mar 2026')
  const file = join(dir, exportName('unassigned', 'demo', new Date('2026-12-31T12:00:00Z')))
  expect(file.endsWith('ticket-report-unassigned-demo-2026-12-31.xlsx')).toBe(true)
  writeFileSync(file, await workbookBytes(sheet))
  const read = JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ, file], { encoding: 'utf8' })) as {
    sheets: string[]
    rows: (string | null)[][]
    types: string[]
    widths: number[]
  }
  expect(read.sheets).toEqual(['Unassigned'])
  expect(read.rows[0]).toEqual([
    'Ticket Number',
    'Title',
    'Status',
    'Priority',
    'Agent',
    'Contact / Customer',
    'Created Date',
    'State',
    'SLA Breached',
    'Response Status',
    'Resolution Status',
    'Response Elapsed',
    'Response Target',
    'Resolution Elapsed',
    'Resolution Target',
    'Area',
    'Équipe',
    'Zone',
  ])
  const none = (v: string | null) => v ?? ''
  expect((read.rows[1] ?? []).map(none)).toEqual([
    'TKT-1',
    'Printer jammed',
    'Open',
    'High',
    'Ada Admin',
    'Noor Haddad',
    '05 Mar 2026',
    'Pending',
    'Yes',
    'breached',
    '',
    '130m',
    '120m',
    '',
    '',
    '',
    'Tier 2',
    'North',
  ])
  expect((read.rows[2] ?? []).map(none)).toEqual([
    'TKT-2',
    '=HYPERLINK("http://evil.test","click")',
    'Closed',
    'High',
    'Unassigned',
    '+SUM(A1:A9)',
    '05 Mar 2026',
    'Closed',
    'No',
    '',
    '',
    '130m',
    '120m',
    '',
    '',
    '@cmd',
    '',
    '',
  ])
  // Every cell with a value is a string: nothing is a formula ('f') or a number ('n').
  expect(read.types).toEqual(['s'])
  // Widths: the longest text of the column plus 2, at most 50.
  expect(read.widths.slice(0, 3)).toEqual(['Ticket Number'.length + 2, (tickets[1]?.title.length ?? 0) + 2, 'Status'.length + 2])
  expect(read.widths[5]).toBe('Contact / Customer'.length + 2)
})

test('a long title caps its column at 50 characters', async () => {
  const sheet = sheetOf([ticket({ title: 'x'.repeat(400) })], 'all', () => '—')
  expect(sheet.name).toBe('All Tickets')
  expect(sheet.widths[1]).toBe(50)
})
