// What an agent has not sent yet, kept in the persistent store so it survives switching tickets,
// closing the window and restarting the program: the composer's text and the outbox of sends that
// have not been echoed by the service.

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}
function writeKey(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // A full store keeps the previous value; the composer still holds the text.
  }
}
function removeKey(key: string): void {
  try {
    localStorage.removeItem(key)
  } catch {
    // nothing to remove
  }
}

export interface OutboxEntry {
  client_id: string
  content: string
  view_type: 0 | 1
  queued_at: number
}

const draftKey = (nick: string, ticket: string) => `desk:draft:${nick}:${ticket}`
const outboxKey = (nick: string, ticket: string) => `desk:outbox:${nick}:${ticket}`

export function loadDraft(nick: string, ticket: string): string {
  return readKey(draftKey(nick, ticket)) ?? ''
}

export function saveDraft(nick: string, ticket: string, text: string): void {
  if (text) writeKey(draftKey(nick, ticket), text)
  else removeKey(draftKey(nick, ticket))
}

export function loadOutbox(nick: string, ticket: string): OutboxEntry[] {
  try {
    const list = JSON.parse(readKey(outboxKey(nick, ticket)) ?? '[]') as unknown
    return Array.isArray(list) ? (list as OutboxEntry[]).filter((e) => typeof e?.client_id === 'string') : []
  } catch {
    return []
  }
}

export function saveOutbox(nick: string, ticket: string, entries: OutboxEntry[]): void {
  if (entries.length) writeKey(outboxKey(nick, ticket), JSON.stringify(entries))
  else removeKey(outboxKey(nick, ticket))
}

export function newClientId(): string {
  return crypto.randomUUID()
}
