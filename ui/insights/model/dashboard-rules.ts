// Formatting, filtering and paging rules of the dashboard; the page only lays them out. Texts
// come from the area's catalogue in the current language.
import { i18n } from '../../core'
import '../i18n'
import type { DashboardTicket, DecisionReport } from './insights'

const text = (key: string, values?: Record<string, unknown>) => i18n.t(key, { ns: 'insights', ...values })

export function greeting(hour: number): string {
  if (hour < 12) return text('greeting.morning')
  if (hour < 17) return text('greeting.afternoon')
  return text('greeting.evening')
}

/** `name`, else `username`, else `email` of the token's claims; empty without any. */
export function nameFromClaims(claims: Record<string, unknown> | null): string {
  for (const key of ['name', 'username', 'email']) {
    const value = claims?.[key]
    if (typeof value === 'string' && value.trim()) return value.trim()
  }
  return ''
}

export function ageText(hours: number): string {
  return hours >= 48 ? text('age.days', { count: Math.round(hours / 24) }) : text('age.hours', { count: Math.round(hours) })
}

export function overTargetText(minutes: number): string {
  if (minutes >= 1440) return text('over.days', { count: Math.round(minutes / 1440) })
  if (minutes >= 60) return text('over.hours', { count: Math.round(minutes / 60) })
  return text('over.minutes', { count: minutes })
}

export function averageResponseText(minutes: number | null | undefined): string {
  if (typeof minutes !== 'number' || !(minutes > 0)) return '—'
  if (minutes >= 60) {
    const hours = Math.floor(minutes / 60)
    const rest = Math.round(minutes - hours * 60)
    return rest === 0 ? text('avg.hours', { hours }) : text('avg.hoursMinutes', { hours, minutes: rest })
  }
  return text('avg.minutes', { minutes: Math.round(minutes) })
}

/** Bar height in chart units: at least 4, the largest count reaching 120. */
export function barHeight(count: number, counts: readonly number[]): number {
  const max = Math.max(1, ...counts)
  return Math.max(4, Math.round((count / max) * 120))
}

export const PIE_COLOURS = ['#6366f1', '#3b82f6', '#10b981', '#64748b', '#f59e0b', '#ec4899'] as const

export interface StatusSlice {
  name: string
  count: number
  percent: number
  colour: string
}

/** Recent tickets grouped by trimmed status name, in order of first appearance. */
export function statusSlices(tickets: readonly DashboardTicket[]): StatusSlice[] {
  const counts = new Map<string, number>()
  for (const t of tickets) {
    const name = (t.status_name ?? '').trim() || text('status.unknown')
    counts.set(name, (counts.get(name) ?? 0) + 1)
  }
  return [...counts].map(([name, count], i) => ({
    name,
    count,
    percent: Math.round((count / tickets.length) * 100),
    colour: PIE_COLOURS[i % PIE_COLOURS.length] ?? PIE_COLOURS[0],
  }))
}

export type StatusChoice = 'all' | 'open' | 'progress' | 'resolved' | 'closed'
export type PriorityChoice = 'all' | 'low' | 'medium' | 'high' | 'urgent'

export interface RecentFilter {
  search: string
  status: StatusChoice
  priority: PriorityChoice
}

export function filterRecent(tickets: readonly DashboardTicket[], f: RecentFilter): DashboardTicket[] {
  const needle = f.search.trim().toLowerCase()
  return tickets.filter((t) => {
    if (needle && !`${t.title ?? ''}`.toLowerCase().includes(needle) && !`${t.ticket_number ?? ''}`.toLowerCase().includes(needle)) return false
    if (f.status !== 'all' && !`${t.status_name ?? ''}`.toLowerCase().includes(f.status)) return false
    if (f.priority !== 'all' && `${t.priority ?? ''}`.toLowerCase() !== f.priority) return false
    return true
  })
}

export const RECENT_PAGE_SIZE = 8

/** Page buttons: 1, the last, those within one of the current page, and "…" for a page exactly two away. */
export function pageButtons(current: number, pages: number): (number | '…')[] {
  const out: (number | '…')[] = []
  for (let p = 1; p <= pages; p++) {
    if (p === 1 || p === pages || Math.abs(p - current) <= 1) out.push(p)
    else if (Math.abs(p - current) === 2) out.push('…')
  }
  return out
}

export function foundText(n: number): string {
  return text('found', { count: n })
}

export function statusTone(status: string | null | undefined): 'grey' | 'green' | 'blue' | 'violet' {
  const s = (status ?? '').toLowerCase()
  if (s.includes('closed')) return 'grey'
  if (s.includes('resolved')) return 'green'
  if (s.includes('progress')) return 'blue'
  return 'violet'
}

export function priorityTone(priority: string | null | undefined): 'red' | 'orange' | 'amber' | 'green' {
  const p = (priority ?? '').toLowerCase()
  if (p === 'urgent') return 'red'
  if (p === 'high') return 'orange'
  if (p === 'medium') return 'amber'
  return 'green'
}

export interface DecisionLinks {
  base: string
  breached: string
  nearing: string
  reason: (r: DecisionReport['reasons'][number]) => string
}

export function decisionLinks(nickname: string, scope: string): DecisionLinks {
  const tickets = `/${nickname}/tickets`
  const organization = scope === 'organization'
  const base = organization ? `${tickets}?filter=AllActive` : `${tickets}?filter=Pending`
  const breached = organization ? `${base}&sla_breached=all` : `${base}&sla_breached=any`
  return {
    base,
    breached,
    nearing: `${base}&sla_nearing=any`,
    reason: (r) => {
      if (r.key === 'unassigned') return `${tickets}?filter=New&sla_breached=all`
      return organization ? breached : `${tickets}?filter=${encodeURIComponent(r.filter)}&sla_breached=any`
    },
  }
}

/** "Dec 31, 2026" in the local zone; "—" when missing or unreadable. */
export function shortDate(iso: string | null | undefined, locale?: string): string {
  if (!iso) return '—'
  const d = new Date(iso)
  if (Number.isNaN(d.getTime())) return '—'
  return d.toLocaleDateString(locale ?? i18n.language, { month: 'short', day: 'numeric', year: 'numeric' })
}

const PRIORITY_WORDS = ['low', 'medium', 'high', 'urgent'] as const

/** The message key of a priority given as its number (0–3) or as the service's English word; null when unknown. */
export function priorityKey(priority: number | string | null | undefined): string | null {
  const word = typeof priority === 'number' ? PRIORITY_WORDS[priority] : PRIORITY_WORDS.find((w) => w === (priority ?? '').toLowerCase())
  return word ? `recent.${word}` : null
}
