import { describe, expect, it } from 'vitest'
import { ageText, cappedCount } from './entry'

const NOW = Date.parse('2026-03-01T12:00:00Z')

describe('age of an entry', () => {
  it.each([
    { ago: 0, text: 'Just now' },
    { ago: 59_999, text: 'Just now' },
    { ago: 60_000, text: '1m ago' },
    { ago: 3_599_999, text: '59m ago' },
    { ago: 3_600_000, text: '1h ago' },
    { ago: 86_399_999, text: '23h ago' },
  ])('$ago ms → $text', ({ ago, text }) => {
    expect(ageText(NOW - ago, NOW)).toBe(text)
  })

  it('a day or more shows the local date', () => {
    expect(ageText(NOW - 86_400_000, NOW, 'en-US')).toBe(new Date(NOW - 86_400_000).toLocaleDateString('en-US'))
  })
})

it.each([
  { n: 9, cap: 9, text: '9' },
  { n: 10, cap: 9, text: '9+' },
  { n: 99, cap: 99, text: '99' },
  { n: 100, cap: 99, text: '99+' },
])('count $n capped at $cap → $text', ({ n, cap, text }) => {
  expect(cappedCount(n, cap)).toBe(text)
})
