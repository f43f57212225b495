// How hub events change an inbox page that is on screen, before the silent refresh answers.
import type { InboxPage } from './inbox-page'

export type HubData = Readonly<Record<string, unknown>>

const str = (v: unknown): string | undefined => (typeof v === 'string' && v !== '' ? v : undefined)

/** What the screen does on top of patching: nothing, a silent refresh of page 1, or a jump to page 1. */
export type PageFollowUp = 'none' | 'refresh' | 'first-page'

export function followUp(type: string, data: HubData, page: number): PageFollowUp {
  switch (type) {
    case 'NEW_TICKET':
      return page === 1 ? 'refresh' : 'first-page'
    case 'TICKET_STATUS':
      return data['id'] ? 'refresh' : 'none'
    case 'NEW_MESSAGE':
    case 'UNREAD_COUNT':
      if (!data['ticket_id']) return 'none'
      return page === 1 ? 'refresh' : 'first-page'
    default:
      return 'none'
  }
}

/**
 * A new message or unread count on page 1: the row gets the message's time and preview and moves to
 * the top; its count follows the event, or grows by one unless the message is the user's own.
 * Unchanged (the same object) when the ticket is not on the page.
 */
export function patchMessage(page: InboxPage, data: HubData, now: string): InboxPage {
  const id = str(data['ticket_id'])
  const at = page.items.findIndex((t) => t.id === id)
  const row = page.items[at]
  if (!id || !row) return page
  const when = str(data['last_message_at']) ?? now
  const content = str(data['content'])
  const preview = str(data['preview']) ?? (content ? content.slice(0, 80) : undefined) ?? row.last_message_preview
  const given = typeof data['unread_count'] === 'number' ? (data['unread_count'] as number) : undefined
  const unread = data['is_own_message'] === true ? row.unread_count : (given ?? row.unread_count + 1)
  const moved = { ...row, last_message_at: when, activity_at: when, last_message_preview: preview ?? null, unread_count: unread }
  return { ...page, items: [moved, ...page.items.slice(0, at), ...page.items.slice(at + 1)] }
}

export function patchRead(page: InboxPage, ticketId: string): InboxPage {
  if (!page.items.some((t) => t.id === ticketId && t.unread_count > 0)) return page
  return { ...page, items: page.items.map((t) => (t.id === ticketId ? { ...t, unread_count: 0 } : t)) }
}
