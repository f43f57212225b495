// The agent performance report, computed on the client from every report ticket of every agent.
import type { ReportTicket } from './insights'
import { formatDuration } from '../../core'
import { csvField, priorityLabel } from './report-rules'

export type Workload = 'normal' | 'busy' | 'high' | 'overloaded'

export interface AgentSummary {
  tickets: ReportTicket[]
  assigned: number
  active: number
  pending: number
  resolved: number
  closed: number
  slaBreached: number
  resolutionRate: number
  workloadLevel: Workload
  statusCounts: Record<string, number>
}

const ACTIVE = ['open', 'active', 'in progress', 'in-progress']

export function reportStatus(t: ReportTicket, statuses: { id: string; name: string }[] = []): string {
  const named = [t.ticket_status_name, t.status_name, t.status].map((s) => (s ?? '').trim()).find((s) => s !== '')
  return named ?? statuses.find((s) => s.id === t.ticket_status_id)?.name ?? 'Unknown'
}

export function breachedTicket(t: ReportTicket): boolean {
  const said = (s: string | undefined) => (s ?? '').toLowerCase() === 'breached'
  return (
    t.sla_policy_breached === true || t.sla_breached === true || said(t.sla_response_status) || said(t.sla_resolution_status) || said(t.sla_status)
  )
}

export function workloadOf(active: number): Workload {
  return active <= 5 ? 'normal' : active <= 10 ? 'busy' : active <= 20 ? 'high' : 'overloaded'
}

export function summarize(tickets: ReportTicket[], statuses: { id: string; name: string }[] = []): AgentSummary {
  const names = tickets.map((t) => reportStatus(t, statuses))
  const lower = names.map((n) => n.toLowerCase())
  const statusCounts: Record<string, number> = {}
  for (const n of names) statusCounts[n] = (statusCounts[n] ?? 0) + 1
  const closed = lower.filter((n) => n.includes('closed')).length
  const resolved = lower.filter((n) => n.includes('resolved')).length
  const active = lower.filter((n) => ACTIVE.includes(n)).length
  return {
    tickets,
    assigned: tickets.length,
    active,
    pending: tickets.length - closed,
    resolved,
    closed,
    slaBreached: tickets.filter(breachedTicket).length,
    resolutionRate: tickets.length ? Math.round((resolved / tickets.length) * 100) : 0,
    workloadLevel: workloadOf(active),
    statusCounts,
  }
}

/** Status names that get their own overview column: the workspace's in its order, then the rest by name. */
export function statusColumns(summaries: AgentSummary[], statuses: { name: string; sort_order?: number }[]): string[] {
  const seen = new Set(summaries.flatMap((s) => Object.keys(s.statusCounts)))
  const skipped = new Set([...ACTIVE, 'closed'])
  const names = [...seen].filter((n) => !skipped.has(n.toLowerCase()))
  const known = [...statuses].sort((a, b) => (a.sort_order ?? 0) - (b.sort_order ?? 0)).map((s) => s.name)
  const first = known.filter((n) => names.includes(n))
  const rest = names.filter((n) => !known.includes(n)).sort((a, b) => a.localeCompare(b))
  return [...first, ...rest]
}

/** "45m", "2h 5m", "1d 1h", "3d"; "—" for none or negative. */
export function durationText(ms: number | null | undefined): string {
  if (ms === null || ms === undefined || !Number.isFinite(ms) || ms < 0) return '—'
  return formatDuration(ms / 60_000)
}

export interface Timing {
  count: number
  average: number
  fastest: number
  slowest: number
}

function timing(spans: number[]): Timing | null {
  if (spans.length === 0) return null
  return { count: spans.length, average: spans.reduce((a, b) => a + b, 0) / spans.length, fastest: Math.min(...spans), slowest: Math.max(...spans) }
}

const span = (from?: string, to?: string) => (from && to ? Date.parse(to) - Date.parse(from) : NaN)

export function resolutionTiming(tickets: ReportTicket[]): Timing | null {
  return timing(tickets.map((t) => span(t.created_at, t.resolved_at)).filter(Number.isFinite))
}

export function responseTiming(tickets: ReportTicket[]): Timing | null {
  return timing(tickets.map((t) => span(t.created_at, t.first_response_at)).filter(Number.isFinite))
}

/** Unresolved, unclosed tickets by age: ≤ 1 day, ≤ 3, ≤ 7, older. */
export function agingBuckets(tickets: ReportTicket[], now: number = Date.now()): [number, number, number, number] {
  const out: [number, number, number, number] = [0, 0, 0, 0]
  for (const t of tickets) {
    const name = reportStatus(t).toLowerCase()
    if (name.includes('resolved') || name.includes('closed') || !t.created_at) continue
    const days = (now - Date.parse(t.created_at)) / 86_400_000
    out[days <= 1 ? 0 : days <= 3 ? 1 : days <= 7 ? 2 : 3] += 1
  }
  return out
}

/** "05 Mar 2025"; "—" when missing. */
export function reportDate(iso: string | undefined): string {
  if (!iso) return '—'
  const d = new Date(iso)
  if (Number.isNaN(d.getTime())) return '—'
  return d.toLocaleDateString('en-IN', { day: '2-digit', month: 'short', year: 'numeric' })
}

export function agentPriority(p: number | null | undefined): string {
  if (p === null || p === undefined) return '—'
  return p >= 0 && p <= 3 ? priorityLabel(p) : `P${p}`
}

/** The agent's table as CSV: every field quoted, formula-like text kept as text. */
export function agentCsv(tickets: ReportTicket[]): string {
  const header = 'Ticket#,Title,Customer,Priority,Status,SLA,Created,Last Activity,Resolved'
  const lines = tickets.map((t) =>
    [
      t.ticket_number ?? '',
      t.title || t.subject || '',
      t.contact_name || t.customer_name || '',
      agentPriority(t.priority),
      reportStatus(t),
      breachedTicket(t) ? 'Breached' : (t.sla_status ?? ''),
      reportDate(t.created_at),
      reportDate(t.last_message_at),
      reportDate(t.resolved_at),
    ]
      .map(csvField)
      .join(','),
  )
  return [header, ...lines].join('\n')
}

export function csvName(agentName: string, now: Date = new Date()): string {
  const who = agentName.trim().replace(/[^\p{L}\p{N}._-]+/gu, '-') || 'report'
  return `agent-${who}-${now.toISOString().slice(0, 10)}.csv`
}
