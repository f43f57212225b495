import { describe, expect, it } from 'vitest'
import { base64Url, challengeFor, newState, newVerifier } from './pkce'

// RFC 7636, appendix B.
const RFC_OCTETS = [
  116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121,
]
const RFC_VERIFIER = 'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk'
const RFC_CHALLENGE = 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM'

describe('PKCE', () => {
  it('encodes the known octets as the known verifier and challenge', async () => {
    expect(base64Url(Uint8Array.from(RFC_OCTETS))).toBe(RFC_VERIFIER)
    expect(await challengeFor(RFC_VERIFIER)).toBe(RFC_CHALLENGE)
  })

  it.each([
    { name: 'verifier', make: newVerifier, length: 43 },
    { name: 'state', make: newState, length: 32 },
  ])('draws a fresh url-safe $name of $length characters', ({ make, length }) => {
    const drawn = Array.from({ length: 20 }, make)
    for (const value of drawn) expect(value).toMatch(new RegExp(`^[A-Za-z0-9_-]{${length}}$`))
    expect(new Set(drawn).size).toBe(drawn.length)
  })
})
