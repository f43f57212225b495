import { describe, expect, it } from 'vitest'
import { belongsToAnotherWorkspace, tokenClaims, tokenWorkspace } from './jwt'
import { fakeJwt } from './testing/fake-jwt'

const W = '5b1e0c9a-aaaa-4bbb-8ccc-0123456789ab'

describe('token claims', () => {
  it.each([
    { name: 'workspace claim', token: fakeJwt({ org_id: W }), workspace: W },
    { name: 'non-ASCII payload', token: fakeJwt({ org_id: W, name: 'Zoë 東京' }), workspace: W },
    { name: 'no claim', token: fakeJwt({ sub: 'u' }), workspace: null },
    { name: 'empty claim', token: fakeJwt({ org_id: '' }), workspace: null },
    { name: 'numeric claim', token: fakeJwt({ org_id: 7 }), workspace: null },
    { name: 'one part only', token: 'abc', workspace: null },
    { name: 'payload not base64', token: 'a.@@@.c', workspace: null },
    { name: 'payload not JSON', token: `a.${btoa('not json')}.c`, workspace: null },
    { name: 'payload a JSON array', token: `a.${btoa('[1]')}.c`, workspace: null },
    { name: 'empty text', token: '', workspace: null },
  ])('$name', ({ token, workspace }) => {
    expect(tokenWorkspace(token)).toBe(workspace)
  })

  it('reads base64url payloads that plain base64 would reject', () => {
    // "?>" encodes to "Pz4" with "-"/"_" substitutions in the URL-safe alphabet.
    const token = fakeJwt({ org_id: W, pad: '??>>~~' })
    expect(token.split('.')[1]).toMatch(/[-_]/)
    expect(tokenClaims(token)?.['pad']).toBe('??>>~~')
  })
})

describe('belongs to another workspace', () => {
  it.each([
    { name: 'same id', claims: { org_id: W }, id: W, other: false },
    { name: 'same id, other letter case', claims: { org_id: W.toUpperCase() }, id: W, other: false },
    { name: 'different id', claims: { org_id: W }, id: 'ffffffff-aaaa-4bbb-8ccc-0123456789ab', other: true },
    { name: 'no claim', claims: { sub: 'u' }, id: W, other: false },
  ])('$name → $other', ({ claims, id, other }) => {
    expect(belongsToAnotherWorkspace(fakeJwt(claims), id)).toBe(other)
  })

  it('never for a token that cannot be decoded or is absent', () => {
    expect([belongsToAnotherWorkspace('x.y', W), belongsToAnotherWorkspace(null, W)]).toEqual([false, false])
  })
})
