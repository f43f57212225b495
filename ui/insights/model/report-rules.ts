// The ticket report's client side: predicates, filters, the three views, grouping by custom fields and
// the rows of the exported sheet.
import type { ReportTicket } from './insights'
import { formatDuration } from '../../core'

export type ReportView = 'all' | 'sla_breached' | 'unassigned'
export type ReportStatus = 'all' | 'open' | 'pending' | 'closed' | 'sla_breached'

export interface ReportFilters {
  agent: string // "all", "unassigned" or an agent id
  status: ReportStatus
  priority: string // "all" or "0"–"3"
  from: string
  to: string
  typeField: string // "auto" or a field id
  productField: string
  tab: ReportView
  typeFilter: string
  productFilter: string
  ticketSearch: string
}

export const DEFAULT_FILTERS: ReportFilters = {
  agent: 'all',
  status: 'all',
  priority: 'all',
  from: '',
  to: '',
  typeField: 'auto',
  productField: 'auto',
  tab: 'all',
  typeFilter: '',
  productFilter: '',
  ticketSearch: '',
}

const STATUSES: ReportStatus[] = ['all', 'open', 'pending', 'closed', 'sla_breached']
const VIEWS: ReportView[] = ['all', 'sla_breached', 'unassigned']

/** The filters a route query holds; anything unknown falls back to its default. */
export function filtersFromQuery(q: URLSearchParams): ReportFilters {
  const f = { ...DEFAULT_FILTERS }
  for (const key of Object.keys(f) as (keyof ReportFilters)[]) {
    const v = q.get(key)
    if (v !== null) (f as Record<string, string>)[key] = v
  }
  if (!STATUSES.includes(f.status)) f.status = 'all'
  if (!VIEWS.includes(f.tab)) f.tab = 'all'
  if (!['all', '0', '1', '2', '3'].includes(f.priority)) f.priority = 'all'
  for (const k of ['from', 'to'] as const) if (!/^\d{4}-\d{2}-\d{2}$/.test(f[k])) f[k] = ''
  f.ticketSearch = f.ticketSearch.trim()
  return f
}

/** Only what differs from the defaults goes into the address. */
export function filtersToQuery(f: ReportFilters): URLSearchParams {
  const q = new URLSearchParams()
  for (const key of Object.keys(DEFAULT_FILTERS) as (keyof ReportFilters)[]) {
    const v = key === 'ticketSearch' ? f[key].trim() : f[key]
    if (v !== DEFAULT_FILTERS[key]) q.set(key, v)
  }
  return q
}

export function statusName(t: ReportTicket): string {
  return (t.ticket_status_name ?? t.status_name ?? t.status ?? '').trim()
}

export const isClosed = (t: ReportTicket) => statusName(t).toLowerCase().includes('closed')
export const isUnassigned = (t: ReportTicket) => !t.assigned_agent_id
export function isBreached(t: ReportTicket): boolean {
  const said = (s: string | undefined) => (s ?? '').toLowerCase() === 'breached'
  return t.sla_policy_breached === true || said(t.sla_response_status) || said(t.sla_resolution_status)
}

/** The server-side part of the filters: the report call's query. */
export function reportQuery(f: ReportFilters): Record<string, string> {
  const q: Record<string, string> = { filter_type: 'all' }
  if (f.agent !== 'all' && f.agent !== 'unassigned') q['assigned_agent_id'] = f.agent.trim()
  if (f.priority !== 'all') q['priority'] = f.priority
  if (f.from) q['created_after'] = new Date(`${f.from}T00:00:00`).toISOString()
  if (f.to) q['created_before'] = new Date(`${f.to}T23:59:59`).toISOString()
  return q
}

export interface GroupingField {
  id: string
  label: string
  name: string
  options?: { label: string; color?: string }[]
}

export function fieldName(f: GroupingField | undefined): string {
  return f?.label || f?.name || 'Unnamed field'
}

/** The first field whose "{label} {name}" holds one of the words. */
export function detectField(fields: GroupingField[], kind: 'type' | 'product'): GroupingField | undefined {
  const words = kind === 'type' ? ['type', 'ticket type'] : ['product']
  return fields.find((f) => words.some((w) => `${f.label} ${f.name}`.toLowerCase().includes(w)))
}

export function groupingField(fields: GroupingField[], chosen: string, kind: 'type' | 'product'): GroupingField | undefined {
  return chosen === 'auto' ? detectField(fields, kind) : fields.find((f) => f.id === chosen)
}

/** What a ticket without a value for a grouping is counted under (the screen words it in its language). */
export const UNSPECIFIED = 'Unspecified'

/** A ticket's value for a grouping: exact label match first, then a label holding the name; else UNSPECIFIED. */
export function fieldValue(t: ReportTicket, field: GroupingField | undefined, kind: 'type' | 'product'): string {
  const names = field
    ? [field.label, field.name].filter(Boolean).map((n) => n.trim().toLowerCase())
    : kind === 'type'
      ? ['type', 'ticket type']
      : ['product']
  const values = (t.custom_field_values ?? []).filter((v) => (v.display_value ?? '').trim() !== '')
  const label = (v: { field_label: string }) => (v.field_label ?? '').trim().toLowerCase()
  const exact = values.find((v) => names.includes(label(v)))
  const loose = exact ?? values.find((v) => names.some((n) => label(v).includes(n)))
  return loose ? loose.display_value.trim() : UNSPECIFIED
}

/** Agent, status and priority: the part of the filters the grouping charts share. */
function passesScope(t: ReportTicket, f: ReportFilters): boolean {
  if (f.agent === 'unassigned' && !isUnassigned(t)) return false
  if (f.agent !== 'all' && f.agent !== 'unassigned' && t.assigned_agent_id !== f.agent) return false
  const name = statusName(t).toLowerCase()
  switch (f.status) {
    case 'open':
      if (['closed', 'resolved', 'progress'].some((w) => name.includes(w))) return false
      break
    case 'pending':
      if (!['open', 'progress', 'resolved'].some((w) => name.includes(w))) return false
      break
    case 'closed':
      if (!isClosed(t)) return false
      break
    case 'sla_breached':
      if (!isBreached(t) || isClosed(t)) return false
      break
  }
  return f.priority === 'all' || Number(t.priority) === Number(f.priority)
}

export function filterTickets(tickets: ReportTicket[], f: ReportFilters, type?: GroupingField, product?: GroupingField): ReportTicket[] {
  const search = f.ticketSearch.trim().toLowerCase()
  return tickets.filter((t) => {
    if (search && ![t.title, t.ticket_number, t.contact_name, t.customer_name].some((s) => (s ?? '').toLowerCase().includes(search))) return false
    if (!passesScope(t, f)) return false
    if (f.typeFilter && fieldValue(t, type, 'type') !== f.typeFilter) return false
    if (f.productFilter && fieldValue(t, product, 'product') !== f.productFilter) return false
    return true
  })
}

/** The unassigned view ignores the filters on purpose: every open ticket without an agent. */
export function viewTickets(all: ReportTicket[], filtered: ReportTicket[], view: ReportView): ReportTicket[] {
  if (view === 'sla_breached') return filtered.filter((t) => isBreached(t) && !isClosed(t))
  if (view === 'unassigned') return all.filter((t) => isUnassigned(t) && !isClosed(t))
  return filtered
}

/** Counts per value over agent, status and priority; most first, then by value. */
export function groupCounts(all: ReportTicket[], f: ReportFilters, field: GroupingField | undefined, kind: 'type' | 'product') {
  const counts = new Map<string, number>()
  for (const t of all) {
    if (!passesScope(t, f)) continue
    const v = fieldValue(t, field, kind)
    counts.set(v, (counts.get(v) ?? 0) + 1)
  }
  return [...counts.entries()].map(([value, count]) => ({ value, count })).sort((a, b) => b.count - a.count || a.value.localeCompare(b.value))
}

export const PRIORITY_LABELS = ['Low', 'Medium', 'High', 'Urgent'] as const

export function priorityLabel(p: number | null | undefined): string {
  return PRIORITY_LABELS[Number(p)] ?? 'Unknown'
}

/** "2h 10m", "2h", "45m"; "—" without a value. */
export function minutesText(m: number | null | undefined): string {
  if (m === null || m === undefined || !Number.isFinite(m)) return '—'
  return formatDuration(m)
}

export const SHEET_NAMES: Record<ReportView, string> = { all: 'All Tickets', sla_breached: 'SLA Breached', unassigned: 'Unassigned' }

const HEADERS = [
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
]

const minutes = (m: number | null | undefined) => (m === null || m === undefined ? '' : `${m}m`)

export interface SheetData {
  name: string
  rows: string[][] // the header row first; every cell is text
  widths: number[] // characters
}

/** The sheet of a view: fixed columns, then one per custom-field label in locale order; all text. */
export function sheetOf(tickets: ReportTicket[], view: ReportView, dateText: (iso: string) => string): SheetData {
  const labels = [...new Set(tickets.flatMap((t) => (t.custom_field_values ?? []).map((v) => (v.field_label ?? '').trim()).filter(Boolean)))].sort(
    (a, b) => a.localeCompare(b),
  )
  const rows = [
    [...HEADERS, ...labels],
    ...tickets.map((t) => {
      const byLabel = new Map((t.custom_field_values ?? []).map((v) => [(v.field_label ?? '').trim(), v.display_value ?? '']))
      return [
        t.ticket_number ?? '',
        t.title ?? '',
        t.ticket_status_name ?? '',
        priorityLabel(t.priority),
        t.assigned_agent_name || 'Unassigned',
        t.contact_name || t.customer_name || '',
        t.created_at ? dateText(t.created_at) : '—',
        isClosed(t) ? 'Closed' : 'Pending',
        isBreached(t) ? 'Yes' : 'No',
        t.sla_response_status ?? '',
        t.sla_resolution_status ?? '',
        minutes(t.sla_response_elapsed_minutes),
        minutes(t.sla_response_target_minutes),
        minutes(t.sla_resolution_elapsed_minutes),
        minutes(t.sla_resolution_target_minutes),
        ...labels.map((l) => byLabel.get(l) ?? ''),
      ]
    }),
  ]
  const widths = (rows[0] ?? []).map((_, c) => Math.min(50, Math.max(...rows.map((r) => (r[c] ?? '').length)) + 2))
  return { name: SHEET_NAMES[view], rows, widths }
}

export function exportName(view: ReportView, nickname: string, now: Date = new Date()): string {
  return `ticket-report-${view}-${nickname}-${now.toISOString().slice(0, 10)}.xlsx`
}

/** A CSV field: quoted, inner quotes doubled, and text a spreadsheet would run as a formula kept as text. */
export function csvField(value: string): string {
  const text = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value
  return `"${text.replace(/"/g, '""')}"`
}
