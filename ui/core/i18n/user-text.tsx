import type { ReactNode } from 'react'

const FIRST_STRONG_ISOLATE = '\u2068'
const POP_DIRECTIONAL_ISOLATE = '\u2069'

/**
 * Text a person typed (names, subjects, messages) keeps its own direction inside a sentence of
 * the other direction, and cannot reorder what follows it.
 */
export function UserText({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <bdi dir="auto" className={className}>
      {children}
    </bdi>
  )
}

/** The same for places that take only a string (titles, attributes, notifications). */
export function isolate(text: string): string {
  return text ? `${FIRST_STRONG_ISOLATE}${text}${POP_DIRECTIONAL_ISOLATE}` : text
}

const codePoint = (c: string) => `[U+${(c.codePointAt(0) ?? 0).toString(16).toUpperCase().padStart(4, '0')}]`

/**
 * An e-mail address for display. One with characters beyond ASCII is followed by the same address
 * with those spelt out as code points, so a look-alike (a Cyrillic "а" for a Latin "a") is never
 * taken for the address it imitates; the two are distinct accounts.
 */
export function plainAddress(email: string): string {
  if (!/[^\x20-\x7e]/.test(email)) return email
  const spelt = Array.from(email, (c) => (/[\x20-\x7e]/.test(c) ? c : codePoint(c))).join('')
  return `${email} (${spelt})`
}
