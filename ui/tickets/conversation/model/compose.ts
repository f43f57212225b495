// Pure rules of the composer: quotes, mentions, inline marks, the text a composer's content
// becomes, and byte lengths.
import type { ChatMessage } from '../../model/chat'

export const MAX_MESSAGE_BYTES = 16 * 1024

export function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length
}

function firstLine(content: string): string {
  return (content ?? '').split('\n')[0] ?? ''
}

/** "> {sender}: {line}" with the line cut to 120 characters, then a blank line and the text. */
export function withQuote(target: Pick<ChatMessage, 'sender_name' | 'content'> | null, text: string): string {
  if (!target) return text
  const quote = `> ${target.sender_name || 'Unknown'}: ${Array.from(firstLine(target.content)).slice(0, 120).join('')}`
  return text ? `${quote}\n\n${text}` : quote
}

/** The reply bar's line: the first line cut to 100 characters, or null when there is no text. */
export function replySnippet(target: Pick<ChatMessage, 'content'>): string | null {
  const line = firstLine(target.content).trim()
  return line ? Array.from(line).slice(0, 100).join('') : null
}

/** The characters typed after an "@" that starts the text or follows a blank, or null. */
export function mentionQuery(beforeCaret: string): string | null {
  const at = beforeCaret.lastIndexOf('@')
  if (at < 0) return null
  if (at > 0 && !/[ \n\u00a0]/.test(beforeCaret[at - 1] ?? '')) return null
  const typed = beforeCaret.slice(at + 1)
  return /[\s\u00a0]/.test(typed) ? null : typed
}

export interface Participant {
  id?: string
  user_id?: string
  user_name?: string
  user_email?: string
  last_read_at?: string | null
}

export function participantName(p: Participant): string {
  return p.user_name || p.user_email || p.user_id || 'Unknown'
}

export function mentionMatches(participants: Participant[], query: string): Participant[] {
  const q = query.toLowerCase()
  return participants.filter((p) => (p.user_name || p.user_email || '').toLowerCase().includes(q)).slice(0, 6)
}

export type Mark = 'bolditalic' | 'bold' | 'italic' | 'strike' | 'code'

const MARKS: [string, Mark][] = [
  ['***', 'bolditalic'],
  ['**', 'bold'],
  ['~~', 'strike'],
  ['*', 'bold'],
  ['_', 'italic'],
  ['`', 'code'],
]

/** A marked span ending right before the caret: its start, the mark and the inner text. */
export function markedSpan(beforeCaret: string): { start: number; mark: Mark; inner: string } | null {
  for (const [m, mark] of MARKS) {
    if (!beforeCaret.endsWith(m)) continue
    const body = beforeCaret.slice(0, -m.length)
    const open = body.lastIndexOf(m)
    if (open < 0) continue
    const inner = body.slice(open + m.length)
    if (!inner || /^\s|\s$/.test(inner) || /[*_~`]/.test(inner)) continue
    // A longer run of the same character belongs to a longer mark.
    if (open > 0 && body[open - 1] === m[0]) continue
    return { start: open, mark, inner }
  }
  return null
}

const WRAP: Record<string, [string, string]> = {
  STRONG: ['*', '*'],
  B: ['*', '*'],
  EM: ['_', '_'],
  I: ['_', '_'],
  S: ['~~', '~~'],
  DEL: ['~~', '~~'],
  STRIKE: ['~~', '~~'],
  CODE: ['`', '`'],
}

/** The message text of a composer's content: marks for formatting, chips as their text, one line
 * break per line (a block starts a new line unless one has just ended), one trailing break dropped. */
export function composerText(root: Node): string {
  let out = ''
  const walk = (node: Node): void => {
    if (node.nodeType === 3) {
      out += (node.textContent ?? '').replace(/\u00a0/g, ' ')
      return
    }
    if (node.nodeType !== 1) return
    const el = node as HTMLElement
    if (el.tagName === 'BR') {
      out += '\n'
      return
    }
    if (el.dataset.mention !== undefined) {
      out += el.textContent ?? ''
      return
    }
    if ((el.tagName === 'DIV' || el.tagName === 'P') && out && !out.endsWith('\n')) out += '\n'
    const wrap = WRAP[el.tagName]
    const start = out.length
    if (wrap) out += wrap[0]
    el.childNodes.forEach(walk)
    if (wrap) out = out.length === start + wrap[0].length ? out.slice(0, start) : out + wrap[1]
  }
  root.childNodes.forEach(walk)
  return out.endsWith('\n') ? out.slice(0, -1) : out
}

/** "ticket-message-YYYY-MM-DD-HH-MM-SS.txt" in UTC. */
export function textFileName(now: Date): string {
  const two = (n: number) => String(n).padStart(2, '0')
  const parts = [
    now.getUTCFullYear(),
    two(now.getUTCMonth() + 1),
    two(now.getUTCDate()),
    two(now.getUTCHours()),
    two(now.getUTCMinutes()),
    two(now.getUTCSeconds()),
  ]
  return `ticket-message-${parts.join('-')}.txt`
}
