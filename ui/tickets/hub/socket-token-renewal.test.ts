import { afterEach, beforeEach, expect, it } from 'vitest'
import { accessToken, saveTokens, saveWorkspaceToken, transport } from '../../core'
import { socketTokenForConnect } from './socket-token-renewal'

const AUTH = 'http://auth.test'
const NOW = 1_760_000_000_000
const realFetch = transport.fetch
let refreshes: number

function jwt(claims: Record<string, unknown>): string {
  return `eyJhbGciOiJub25lIn0.${btoa(JSON.stringify(claims)).replace(/=+$/, '')}.sig`
}

beforeEach(() => {
  localStorage.clear()
  refreshes = 0
  window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
  transport.fetch = async (url) => {
    if (url !== `${AUTH}/api/auth/refresh`) return new Response(null, { status: 404 })
    refreshes += 1
    return Response.json({ access_token: jwt({ sub: 'u1', exp: NOW / 1000 + 900 }), refresh_token: 'r2' })
  }
})

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
})

it('a token still valid is used as it is, without renewal', () => {
  const valid = jwt({ sub: 'u1', exp: NOW / 1000 + 60 })
  saveTokens(valid, 'r1')
  expect(socketTokenForConnect(() => NOW)).toBe(valid)
  expect(refreshes).toBe(0)
})

it('an expired token is renewed first, and the stale workspace token is not used', async () => {
  saveTokens(jwt({ sub: 'u1', exp: NOW / 1000 - 1 }), 'r1')
  saveWorkspaceToken(jwt({ sub: 'u1', exp: NOW / 1000 - 1 }))
  const token = await socketTokenForConnect(() => NOW)
  expect(refreshes).toBe(1)
  expect(token).toBe(accessToken())
})

it('without a refresh token there is nothing to renew with', () => {
  const old = jwt({ sub: 'u1', exp: NOW / 1000 - 1 })
  saveTokens(old, '')
  expect(socketTokenForConnect(() => NOW)).toBe(old)
})
