import { describe, expect, it } from 'vitest'
import { plainAddress } from './user-text'

describe('plainAddress', () => {
  it.each([
    ['pat@example.test', 'pat@example.test'],
    ['p\u0430t@example.test', 'p\u0430t@example.test (p[U+0430]t@example.test)'],
    ['pat@ex\u0430mple.test', 'pat@ex\u0430mple.test (pat@ex[U+0430]mple.test)'],
    ['\u00e9lan@x.test', '\u00e9lan@x.test ([U+00E9]lan@x.test)'],
    ['a\u{1d41a}@x.test', 'a\u{1d41a}@x.test (a[U+1D41A]@x.test)'],
    ['pa\u200bt@x.test', 'pa\u200bt@x.test (pa[U+200B]t@x.test)'],
  ])('%s is shown as %s', (email, shown) => {
    expect(plainAddress(email)).toBe(shown)
  })
})
