// The insights screen's period and the rules its tabs share: which calls a period makes, the derived
// averages and the number formats.
import type { AgentInsight, InsightsRange, TicketInsights } from './insights'

export type PeriodRange = InsightsRange | 'custom_range' | 'day'

export interface Period {
  range: PeriodRange
  from: string
  to: string
  day: string
}

const HOUR = 3600_000

export function isoDay(at: Date): string {
  return at.toISOString().slice(0, 10)
}

/** 30 days ending today, with the custom window 29 days back to today (UTC dates). */
export function initialPeriod(now: Date = new Date()): Period {
  const today = isoDay(now)
  return { range: '30d', from: isoDay(new Date(now.getTime() - 696 * HOUR)), to: today, day: today }
}

export function windowOf(p: Period): { from: string; to: string } | null {
  if (p.range === 'custom_range') return { from: p.from, to: p.to }
  if (p.range === 'day') return { from: p.day, to: p.day }
  return null
}

export type TicketCall = { kind: 'range'; range: InsightsRange } | { kind: 'window'; from: string; to: string } | { kind: 'day'; date: string }

export interface PeriodCalls {
  tickets: TicketCall
  agents: { range: InsightsRange; from?: string; to?: string }
  participants: InsightsRange
  sla: InsightsRange
}

/** A window or a single day narrows tickets and agents; participants and SLA then show the last 30 days. */
export function callsFor(p: Period): PeriodCalls {
  if (p.range === 'custom_range') {
    return { tickets: { kind: 'window', from: p.from, to: p.to }, agents: { range: '30d', from: p.from, to: p.to }, participants: '30d', sla: '30d' }
  }
  if (p.range === 'day') {
    return { tickets: { kind: 'day', date: p.day }, agents: { range: '30d', from: p.day, to: p.day }, participants: '30d', sla: '30d' }
  }
  return { tickets: { kind: 'range', range: p.range }, agents: { range: p.range }, participants: p.range, sla: p.range }
}

export function focusDay(p: Period, isoDate: string): Period {
  return { ...p, range: 'day', day: isoDate }
}

export interface TicketCounts {
  total: number
  open: number
  closed: number
  resolved: number
}

/** A single day counts its listed tickets by status text; a range takes the service's counts. */
export function ticketCounts(data: TicketInsights, dayMode: boolean): TicketCounts {
  if (!dayMode) return { total: data.total, open: data.open, closed: data.closed, resolved: data.pending }
  const statusOf = (t: TicketInsights['tickets'][number]) => (t.status_name ?? t.status ?? '').toLowerCase()
  const open = data.tickets.filter((t) => statusOf(t).includes('open')).length
  const closed = data.tickets.filter((t) => statusOf(t).includes('closed')).length
  return { total: data.tickets.length, open, closed, resolved: data.tickets.length - open - closed }
}

/** Σ(metric × weight) / Σ(weight); a missing metric counts as 0; 0 without weight. */
export function weightedAverage(agents: AgentInsight[], metric: 'first_response_hours' | 'resolution_hours'): number {
  const weightOf = (a: AgentInsight) => (metric === 'first_response_hours' ? a.assigned : a.resolved)
  const weights = agents.reduce((n, a) => n + weightOf(a), 0)
  if (weights === 0) return 0
  return agents.reduce((n, a) => n + (a[metric] ?? 0) * weightOf(a), 0) / weights
}

/** "—" for none or 0; 48 hours or more in days with one decimal; else hours. */
export function hoursText(hours: number | null | undefined): string {
  if (!hours) return '—'
  if (hours >= 48) return `${(hours / 24).toFixed(1)}d`
  return `${hours.toFixed(1)}h`
}

export function percentText(value: number | null | undefined): string {
  if (value === null || value === undefined || value < 0) return '—'
  return `${Math.round(value)}%`
}

export function percentColour(value: number): 'green' | 'yellow' | 'red' {
  return value >= 90 ? 'green' : value >= 70 ? 'yellow' : 'red'
}

export function scoreColour(score: number): 'green' | 'yellow' | 'red' {
  const s = Math.round(score)
  return s >= 80 ? 'green' : s >= 60 ? 'yellow' : 'red'
}

/** The first agent, in the service's order, with assigned work. */
export function topPerformer(agents: AgentInsight[]): AgentInsight | null {
  return agents.find((a) => a.assigned > 0) ?? null
}

export function pageOf<T>(items: readonly T[], page: number, size: number): T[] {
  return items.slice(page * size, page * size + size)
}

export function pageCount(total: number, size: number): number {
  return Math.max(1, Math.ceil(total / size))
}

/** Whether rows have anything to draw: a period without activity shows the chart's empty state, not a flat line. */
export function anyActivity<T>(rows: readonly T[], keys: readonly (keyof T)[]): boolean {
  return rows.some((row) => keys.some((key) => Number(row[key]) > 0))
}
