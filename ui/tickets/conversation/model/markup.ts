// The conversation's light markup, parsed into plain records that the view renders as elements:
// nothing a sender writes ever becomes HTML.

export type Inline =
  | { kind: 'text'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'link'; text: string; href: string }
  | { kind: 'bold' | 'italic' | 'bolditalic' | 'strike'; children: Inline[] }

export type Block = { kind: 'paragraph'; inline: Inline[] } | { kind: 'quote'; text: string; inline: Inline[] } | { kind: 'code'; text: string }

// Order matters: longer marks before the shorter ones they contain.
const INLINE = new RegExp(
  [
    '`([^`\\n]+)`',
    '\\*\\*\\*([^*\\n]+?)\\*\\*\\*',
    '\\*\\*([^*\\n]+?)\\*\\*',
    '(?<![\\p{L}\\p{N}_])__([^_\\n]+?)__(?![\\p{L}\\p{N}_])',
    '~~([^~\\n]+?)~~',
    '\\*([^*\\s](?:[^*\\n]*?[^*\\s])?)\\*',
    '(?<![\\p{L}\\p{N}_])_([^_\\s](?:[^_\\n]*?[^_\\s])?)_(?![\\p{L}\\p{N}_])',
    '(https?:\\/\\/[^\\s<>"\']+)',
    '(?<![\\p{L}\\p{N}@.\\/-])(www\\.[^\\s<>"\']+)',
    '(?<![\\p{L}\\p{N}@.\\/-])((?:[A-Za-z0-9-]+\\.)+[A-Za-z]{2,})(?![\\p{L}\\p{N}@-])',
  ].join('|'),
  'gu',
)
const KINDS = ['code', 'bolditalic', 'bold', 'bold', 'strike', 'italic', 'italic', 'url', 'www', 'domain'] as const

// Sentence punctuation after an address belongs to the sentence.
function trimLink(text: string): string {
  return text.replace(/[.,;:!?)\]}'"]+$/u, '')
}

function link(text: string, kind: 'url' | 'www' | 'domain'): Inline {
  return { kind: 'link', text, href: kind === 'url' ? text : `https://${text}` }
}

export function parseInline(text: string): Inline[] {
  const out: Inline[] = []
  let last = 0
  const push = (t: string) => {
    if (!t) return
    const prev = out[out.length - 1]
    if (prev?.kind === 'text') prev.text += t
    else out.push({ kind: 'text', text: t })
  }
  for (const m of text.matchAll(INLINE)) {
    const at = m.index ?? 0
    const group = m.slice(1).findIndex((g) => g !== undefined)
    const kind = KINDS[group]
    const inner = m[group + 1]
    if (kind === undefined || inner === undefined) continue
    push(text.slice(last, at))
    let end = at + m[0].length
    if (kind === 'code') out.push({ kind: 'code', text: inner })
    else if (kind === 'url' || kind === 'www' || kind === 'domain') {
      const address = trimLink(inner)
      out.push(link(address, kind))
      end = at + address.length
    } else out.push({ kind, children: parseInline(inner) })
    last = end
  }
  push(text.slice(last))
  return out
}

export function parseMarkup(content: string): Block[] {
  const blocks: Block[] = []
  let code: string[] | null = null
  for (const line of content.split('\n')) {
    if (line.startsWith('```')) {
      if (code) {
        blocks.push({ kind: 'code', text: code.join('\n') })
        code = null
      } else code = []
      continue
    }
    if (code) code.push(line)
    else if (line.startsWith('> ')) blocks.push({ kind: 'quote', text: line.slice(2), inline: parseInline(line.slice(2)) })
    else blocks.push({ kind: 'paragraph', inline: parseInline(line) })
  }
  // An unclosed block runs to the end of the message.
  if (code) blocks.push({ kind: 'code', text: code.join('\n') })
  return blocks
}

export type SystemText =
  | { kind: 'plain'; text: string }
  | { kind: 'status'; sender: string; from: string; to: string }
  | { kind: 'reassigned'; from: string; to: string }
  | { kind: 'greeting'; name: string; body: string; agent: string }

// System events read as sentences with their names in bold.
export function systemText(content: string, sender: string): SystemText {
  const status = /^Status changed from (.+) to (.+)$/s.exec(content)
  if (status) return { kind: 'status', sender, from: status[1] ?? '', to: status[2] ?? '' }
  const moved = /^Ticket reassigned from (.+) to (.+)$/s.exec(content)
  if (moved) return { kind: 'reassigned', from: moved[1] ?? '', to: moved[2] ?? '' }
  const greeting = /^Hello ([^\n,]+),\n([\s\S]*)\nBest regards,\n(.+)$/.exec(content)
  if (greeting) {
    const [, name = '', body = '', agent = ''] = greeting
    return { kind: 'greeting', name, body: body.replace(/\n+/g, ' ').trim(), agent }
  }
  return { kind: 'plain', text: content }
}
