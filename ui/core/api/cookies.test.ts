import { describe, expect, it } from 'vitest'
import { COOKIE_MAX_AGE, cookieString } from './cookies'
import { clearTokens, saveTokens, saveWorkspaceToken, tokens, workspaceToken } from './tokens'

describe('cookie strings', () => {
  it.each([
    {
      name: 'access_token',
      value: 'a.b.c',
      maxAge: COOKIE_MAX_AGE,
      secure: false,
      text: 'access_token=a.b.c; path=/; max-age=2592000; SameSite=Lax',
    },
    {
      name: 'refresh_token',
      value: 'r',
      maxAge: COOKIE_MAX_AGE,
      secure: true,
      text: 'refresh_token=r; path=/; max-age=2592000; SameSite=Lax; Secure',
    },
    { name: 'app_access_token', value: '', maxAge: 0, secure: false, text: 'app_access_token=; path=/; max-age=0; SameSite=Lax' },
    { name: 'access_token', value: 'x;y=z', maxAge: 0, secure: true, text: 'access_token=x%3By%3Dz; path=/; max-age=0; SameSite=Lax; Secure' },
  ])('$name=$value max-age $maxAge secure $secure', ({ name, value, maxAge, secure, text }) => {
    expect(cookieString(name, value, maxAge, secure)).toBe(text)
  })
})

describe('stored tokens', () => {
  it('writes store keys and cookies together and clears all four keys and three cookies', () => {
    localStorage.setItem('user', '{"id":"u"}')
    saveTokens('acc', 'ref')
    saveWorkspaceToken('ws')
    expect(document.cookie).toContain('access_token=acc')
    expect(document.cookie).toContain('app_access_token=ws')
    expect(tokens()).toEqual({ access_token: 'acc', refresh_token: 'ref' })

    clearTokens()
    expect(['access_token', 'refresh_token', 'app_access_token', 'user'].map((k) => localStorage.getItem(k))).toEqual([null, null, null, null])
    expect(document.cookie).toBe('')
    expect([tokens(), workspaceToken()]).toEqual([null, null])
  })

  it('reports no pair when only one token is stored', () => {
    localStorage.clear()
    localStorage.setItem('access_token', 'acc')
    expect(tokens()).toBeNull()
  })
})
