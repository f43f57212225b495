// Keyboard-first work: which key does what, and never while the person is typing.
export type InboxKey = 'down' | 'up' | 'open' | 'select' | 'search' | 'help'
export type DetailKey = 'assign' | 'status' | 'help'

interface KeyLike {
  key: string
  ctrlKey?: boolean
  metaKey?: boolean
  altKey?: boolean
  target?: EventTarget | null
}

/** A field, a choice list or an editable region has the keys to itself. */
export function isTyping(target: EventTarget | null | undefined): boolean {
  const el = target as (HTMLElement & { isContentEditable?: boolean }) | null | undefined
  if (!el || typeof el.tagName !== 'string') return false
  const tag = el.tagName.toLowerCase()
  return tag === 'input' || tag === 'textarea' || tag === 'select' || el.isContentEditable === true || el.getAttribute?.('role') === 'combobox'
}

const INBOX: Readonly<Record<string, InboxKey>> = {
  j: 'down',
  ArrowDown: 'down',
  k: 'up',
  ArrowUp: 'up',
  Enter: 'open',
  x: 'select',
  '/': 'search',
  '?': 'help',
}
const DETAIL: Readonly<Record<string, DetailKey>> = { a: 'assign', s: 'status', '?': 'help' }

function plain(e: KeyLike): boolean {
  return !e.ctrlKey && !e.metaKey && !e.altKey && !isTyping(e.target)
}

export function inboxKey(e: KeyLike): InboxKey | null {
  return plain(e) ? (INBOX[e.key] ?? null) : null
}

export function detailKey(e: KeyLike): DetailKey | null {
  return plain(e) ? (DETAIL[e.key] ?? null) : null
}

/** The row the cursor moves to, kept within the rows. */
export function moveCursor(current: number, count: number, key: 'down' | 'up'): number {
  if (count === 0) return -1
  if (current < 0) return 0
  return Math.max(0, Math.min(count - 1, current + (key === 'down' ? 1 : -1)))
}
