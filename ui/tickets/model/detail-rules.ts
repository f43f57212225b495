// Rules of the ticket detail panel: the timeline, the lock on reopening, the status colours and the
// copied text.
import { isOpenStatus } from './inbox-rules'
import type { StatusHistoryEntry, StatusReference } from './ticket'

export interface TimelineNode {
  name: string
  at: string
  by: string | null
  current: boolean
  first: boolean
}

export function timeline(entries: readonly StatusHistoryEntry[], status: { name: string; id: string; createdAt: string }): TimelineNode[] {
  if (entries.length === 0) {
    if (!status.name && !status.id) return []
    return [{ name: status.name || 'Open', at: status.createdAt, by: null, current: true, first: true }]
  }
  const sorted = [...entries].sort((a, b) => Date.parse(a.changed_at) - Date.parse(b.changed_at))
  return sorted.map((e, i) => ({
    name: e.status_name,
    at: e.changed_at,
    by: e.changed_by_name,
    current: i === sorted.length - 1,
    first: i === 0,
  }))
}

export function openStatusOf(statuses: readonly StatusReference[]): StatusReference | undefined {
  return statuses.find((s) => s.system_status === 0 || (typeof s.system_status === 'string' && s.system_status.toLowerCase() === 'open'))
}

/** Once a ticket has been anywhere but Open it cannot go back to Open. */
export function hasProgressed(statuses: readonly StatusReference[], entries: readonly StatusHistoryEntry[]): boolean {
  const open = openStatusOf(statuses)
  return open !== undefined && entries.some((e) => e.ticket_status_id !== open.id)
}

export type StatusFamily = 'blue' | 'yellow' | 'green' | 'gray' | 'grape' | 'slate'

export function statusFamily(name: string): StatusFamily {
  const n = name.trim().toLowerCase()
  if (n === 'open') return 'blue'
  if (n === 'in progress' || n === 'inprogress') return 'yellow'
  if (n === 'resolved') return 'green'
  if (n === 'closed') return 'gray'
  if (n === 'waiting' || n.includes('customer')) return 'grape'
  return 'slate'
}

export { isOpenStatus }

export interface CopyFacts {
  number: string
  title: string
  status: string
  code?: string
  customer?: string
  contact?: string
  assignee?: string | null
  description?: string
  policy?: string | null
  createdAt?: string
}

export function copyText(f: CopyFacts, localTime: (iso: string) => string): string {
  const lines = [`Ticket: ${f.number}`, `Title: ${f.title}`, `Status: ${f.status || 'Open'}`]
  if (f.customer) lines.push(`Customer: ${f.code ? `${f.code} · ` : ''}${f.customer}`)
  if (f.contact) lines.push(`Contact: ${f.contact}`)
  if (f.assignee) lines.push(`Assigned To: ${f.assignee}`)
  if (f.description) lines.push(`Description: ${f.description}`)
  if (f.policy) lines.push(`SLA: ${f.policy}`)
  if (f.createdAt) lines.push(`Created At: ${localTime(f.createdAt)}`)
  return lines.join('\n')
}

/** Long descriptions show their first 120 characters until expanded. */
export function shortDescription(text: string): { text: string; cut: boolean } {
  if (text.length <= 120) return { text, cut: false }
  return { text: `${text.slice(0, 120).trimEnd()}…`, cut: true }
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i

export function isTicketId(id: string): boolean {
  return UUID.test(id)
}
