import { Fragment, type ReactNode } from 'react'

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

/**
 * Text that reads left to right in every language and is never translated: e-mail addresses,
 * links, identifiers and names of systems.
 */
export function Verbatim({ children }: { children: ReactNode }) {
  return <span dir="ltr">{children}</span>
}

/**
 * A translated sentence whose values are not plain strings (typed text, an address, code): `message`
 * builds the sentence around placeholders and each of `values` takes its placeholder's place.
 */
export function Fill({ message, values }: { message: (marks: Record<string, string>) => string; values: Record<string, ReactNode> }) {
  const names = Object.keys(values)
  const marks = Object.fromEntries(names.map((name, i) => [name, `\uE000${i}\uE000`]))
  const parts = message(marks).split(/\uE000(\d+)\uE000/)
  return <>{parts.map((part, i) => (i % 2 ? <Fragment key={i}>{values[names[Number(part)] ?? '']}</Fragment> : part))}</>
}
