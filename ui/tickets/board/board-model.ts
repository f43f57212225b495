// What the board shows of its loaded rows, and the rules of its views; no rendering here.
import type { InboxTicket } from '../model/normalize'
import type { FilterTypeKey } from '../model/ticket'

export const BOARD_FILTERS = [
  'MyTickets',
  'ParticipantTickets',
  'New',
  'Unread',
  'Recently',
  'Pending',
  'High',
  'Urgent',
  'Resolved',
  'Closed',
  'WaitingCustomer',
] as const satisfies readonly FilterTypeKey[]
export type BoardFilter = (typeof BOARD_FILTERS)[number]

export const BOARD_VIEWS = ['list', 'kanban', 'split', 'compact', 'activity'] as const
export type BoardView = (typeof BOARD_VIEWS)[number]
export const BOARD_GROUPS = ['none', 'priority', 'status'] as const
export type BoardGroup = (typeof BOARD_GROUPS)[number]

export const PAGE_SIZE = 20
export const KANBAN_LIMIT = 500

export const KANBAN_COLUMNS = [
  { name: 'Open', color: 'blue' },
  { name: 'In Progress', color: 'yellow' },
  { name: 'Waiting Customer', color: 'grape' },
  { name: 'In Review', color: 'cyan' },
  { name: 'Resolved', color: 'teal' },
  { name: 'Closed', color: 'green' },
] as const

// A new workspace's waiting status is named after its category, "Waiting for Customer": it belongs in
// the shorter-named column, or the default workspace's waiting tickets would never reach the kanban.
const COLUMN_ALIASES: Readonly<Record<string, readonly string[]>> = { 'Waiting Customer': ['Waiting for Customer'] }

/** True when a ticket with this status name goes in the kanban column. */
export function inColumn(statusName: string | null | undefined, column: string): boolean {
  return statusName === column || (statusName != null && (COLUMN_ALIASES[column]?.includes(statusName) ?? false))
}

/** The workspace status a card dropped on the column takes: the one named like it, else its alias. */
export function columnStatus<T extends { name: string }>(statuses: readonly T[], column: string): T | undefined {
  return statuses.find((s) => s.name === column) ?? statuses.find((s) => inColumn(s.name, column))
}

/** Status chips use the kanban colours for the six column names, grey otherwise. */
export function statusColor(name: string | null | undefined): string {
  return KANBAN_COLUMNS.find((c) => inColumn(name, c.name))?.color ?? 'gray'
}

export const ALL = 'all'

export interface QuickFilters {
  priority: string // 'all' or "0".."3"
  status: string // 'all' or a status name
  assignee: string // 'all' or an assignee name
}

export const NO_QUICK_FILTERS: QuickFilters = { priority: ALL, status: ALL, assignee: ALL }

/** Ticket id → snooze end (ms since the epoch). */
export type Snoozes = Readonly<Record<string, number>>

export function isSnoozed(snoozes: Snoozes, id: string, now: number): boolean {
  const end = snoozes[id]
  return end !== undefined && end > now
}

export function activeSnoozes(snoozes: Snoozes, now: number): Record<string, number> {
  return Object.fromEntries(Object.entries(snoozes).filter(([, end]) => end > now))
}

export const SNOOZE_MINUTES = { '30m': 30, '1h': 60, tomorrow: 1440 } as const
export type SnoozeChoice = keyof typeof SNOOZE_MINUTES

export function snoozeEnd(choice: SnoozeChoice, now: number): number {
  return now + SNOOZE_MINUTES[choice] * 60_000
}

export function visibleRows(rows: readonly InboxTicket[], snoozes: Snoozes, quick: QuickFilters, now: number): InboxTicket[] {
  return rows.filter(
    (r) =>
      !isSnoozed(snoozes, r.id, now) &&
      (quick.priority === ALL || String(r.priority ?? '') === quick.priority) &&
      (quick.status === ALL || r.ticket_status_name === quick.status) &&
      (quick.assignee === ALL || (r.assigned_agent_name ?? '') === quick.assignee),
  )
}

export interface RowGroup {
  key: string
  /** Priority groups carry the priority; status groups their name ("" for none). */
  priority?: number
  status?: string
  rows: InboxTicket[]
}

export function groupRows(rows: readonly InboxTicket[], group: BoardGroup): RowGroup[] {
  if (group === 'none') return [{ key: 'all', rows: [...rows] }]
  if (group === 'priority') {
    return [3, 2, 1, 0]
      .map((p) => ({ key: `p${p}`, priority: p, rows: rows.filter((r) => (isPriority(r.priority) ? r.priority : 0) === p) }))
      .filter((g) => g.rows.length > 0)
  }
  const groups = new Map<string, RowGroup>()
  for (const r of rows) {
    const name = r.ticket_status_name || ''
    const g = groups.get(name) ?? { key: `s:${name}`, status: name, rows: [] }
    g.rows.push(r)
    groups.set(name, g)
  }
  return [...groups.values()]
}

function isPriority(p: unknown): p is number {
  return typeof p === 'number' && Number.isInteger(p) && p >= 0 && p <= 3
}

export function distinctAssignees(rows: readonly InboxTicket[]): string[] {
  return [...new Set(rows.map((r) => r.assigned_agent_name).filter((n): n is string => !!n))]
}

/** The kanban column of a card, or none when its status is not one of the six. */
export function kanbanColumn(row: InboxTicket): string | null {
  return KANBAN_COLUMNS.find((c) => inColumn(row.ticket_status_name, c.name))?.name ?? null
}

/** Cards of a column: the priority quick filter and the search text (title or number). */
export function columnCards(rows: readonly InboxTicket[], column: string, priority: string, search: string): InboxTicket[] {
  const q = search.trim().toLowerCase()
  return rows.filter(
    (r) =>
      inColumn(r.ticket_status_name, column) &&
      (priority === ALL || String(r.priority ?? '') === priority) &&
      (q === '' || r.title.toLowerCase().includes(q) || r.ticket_number.toLowerCase().includes(q)),
  )
}

/** True when both lists hold the same rows, by identity, in the same order. */
export function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i])
}

export interface KanbanColumn {
  name: string
  color: string
  cards: readonly InboxTicket[]
}

/** The columns' cards; a column holding the same rows as in `previous` keeps that list (and so its identity). */
export function kanbanColumns(rows: readonly InboxTicket[], priority: string, search: string, previous: readonly KanbanColumn[]): KanbanColumn[] {
  return KANBAN_COLUMNS.map((c, i) => {
    const cards = columnCards(rows, c.name, priority, search)
    const before = previous[i]?.cards
    return { name: c.name, color: c.color, cards: before && sameItems(before, cards) ? before : cards }
  })
}

export const PREVIEW_DELAY_MS = 500
const PREVIEW_OFFSET = { x: 14, y: -20 }

/**
 * Where the hover preview's corner goes: 14 px right of and 20 px above the pointer, moved back
 * inside the window when the card would cross an edge.
 */
export function previewPosition(
  pointer: { x: number; y: number },
  card: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  const clamp = (v: number, size: number, room: number) => Math.max(0, Math.min(v, room - size))
  return {
    left: clamp(pointer.x + PREVIEW_OFFSET.x, card.width, view.width),
    top: clamp(pointer.y + PREVIEW_OFFSET.y, card.height, view.height),
  }
}

export type RelativeTime = { kind: 'future' } | { kind: 'now' } | { kind: 'ago'; n: number; unit: 'y' | 'mo' | 'd' | 'h' | 'min' }

/** "{n}{unit} ago" with the unit's first letter; "Just now" for the future; "Now" under a minute. */
export function relativeTime(iso: string | null | undefined, now: number): RelativeTime | null {
  if (!iso) return null
  const at = Date.parse(iso)
  if (Number.isNaN(at)) return null
  const seconds = Math.floor((now - at) / 1000)
  if (seconds < 0) return { kind: 'future' }
  if (seconds < 60) return { kind: 'now' }
  const minutes = Math.floor(seconds / 60)
  const hours = Math.floor(minutes / 60)
  const days = Math.floor(hours / 24)
  if (days >= 365) return { kind: 'ago', n: Math.floor(days / 365), unit: 'y' }
  if (days >= 30) return { kind: 'ago', n: Math.floor(days / 30), unit: 'mo' }
  if (days >= 1) return { kind: 'ago', n: days, unit: 'd' }
  if (hours >= 1) return { kind: 'ago', n: hours, unit: 'h' }
  return { kind: 'ago', n: minutes, unit: 'min' }
}

/** The board's text for a time: "5m ago", "Just now", "Now"; empty without a readable time. */
export function relativeLabel(iso: string | null | undefined, now: number, t: (key: string, values?: { n: number }) => string): string {
  const r = relativeTime(iso, now)
  if (!r) return ''
  if (r.kind === 'future') return t('wf.time.justNow')
  if (r.kind === 'now') return t('wf.time.now')
  return t(`wf.time.${r.unit}`, { n: r.n })
}

export type BoardKeyAction =
  | { type: 'palette' }
  | { type: 'escape' }
  | { type: 'move'; by: 1 | -1 }
  | { type: 'open' }
  | { type: 'full-page' }
  | { type: 'close-tab' }
  | { type: 'select' }

export interface KeyPress {
  key: string
  ctrlKey?: boolean
  metaKey?: boolean
  /** The focus is in an input or text area. */
  typing?: boolean
}

export function boardKey(press: KeyPress): BoardKeyAction | null {
  const mod = !!(press.ctrlKey || press.metaKey)
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key
  if (mod && key === 'k') return { type: 'palette' }
  if (press.key === 'Escape') return { type: 'escape' }
  if (press.typing) return null
  if (mod && key === 'w') return { type: 'close-tab' }
  if (mod) return null
  if (key === 'j' || press.key === 'ArrowDown') return { type: 'move', by: 1 }
  if (key === 'k' || press.key === 'ArrowUp') return { type: 'move', by: -1 }
  if (press.key === 'Enter') return { type: 'open' }
  if (key === 'o') return { type: 'full-page' }
  if (key === 'x') return { type: 'select' }
  return null
}

export function moveCursor(cursor: number, by: 1 | -1, count: number): number {
  if (count === 0) return -1
  return Math.max(0, Math.min(count - 1, cursor + by))
}

/** The command palette: title, number or customer, at most 8 (the first 8 rows when empty). */
export function paletteResults(rows: readonly InboxTicket[], query: string): InboxTicket[] {
  const q = query.trim().toLowerCase()
  const found = q === '' ? rows : rows.filter((r) => [r.title, r.ticket_number, r.customer_name].some((v) => (v ?? '').toLowerCase().includes(q)))
  return found.slice(0, 8)
}

export interface BoardTab {
  id: string
  ticket_number: string
  title: string
  priority?: number
  pinned: boolean
  starred: boolean
}

/** A new tab goes after the pinned ones. */
export function addTab(tabs: readonly BoardTab[], tab: BoardTab): BoardTab[] {
  if (tabs.some((t) => t.id === tab.id)) return [...tabs]
  const pinned = tabs.filter((t) => t.pinned)
  return [...pinned, tab, ...tabs.filter((t) => !t.pinned)]
}

export function pinTab(tabs: readonly BoardTab[], id: string, pinned: boolean): BoardTab[] {
  const changed = tabs.map((t) => (t.id === id ? { ...t, pinned } : t))
  return [...changed.filter((t) => t.pinned), ...changed.filter((t) => !t.pinned)]
}

/** Closing a tab: the one now at its position becomes active (else the last); null when none remain. */
export function closeTab(tabs: readonly BoardTab[], id: string, active: string | null): { tabs: BoardTab[]; active: string | null } {
  const at = tabs.findIndex((t) => t.id === id)
  const next = tabs.filter((t) => t.id !== id)
  if (active !== id) return { tabs: next, active: next.some((t) => t.id === active) ? active : null }
  const successor = next[at] ?? next[next.length - 1]
  return { tabs: next, active: successor?.id ?? null }
}
