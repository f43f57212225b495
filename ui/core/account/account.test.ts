import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { saveTokens, setNavigator, transport } from '../api'
import { accountApi } from './account-api'
import { registerSignOutStep, signOut } from './sign-out'
import { workspacesIn } from './workspace-list'

const AUTH = 'http://auth.test'
const realFetch = transport.fetch

interface Sent {
  url: string
  init: RequestInit
  headers: Headers
}

let sent: Sent[]
let navigations: { path: string; replace: boolean }[]
let refreshAnswer: () => Promise<Response>

// The profile answers 200 only to the renewed token; the refresh endpoint answers as each case says.
function fakeAuth(url: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers)
  sent.push({ url, init, headers })
  if (url === `${AUTH}/api/auth/refresh`) return refreshAnswer()
  if (url === `${AUTH}/oauth/logout`) return Promise.resolve(new Response(null, { status: 302 }))
  const ok = headers.get('Authorization') === 'Bearer access-2'
  return Promise.resolve(Response.json({ ok }, { status: ok ? 200 : 401 }))
}

beforeEach(() => {
  localStorage.clear()
  history.replaceState(null, '', '/demo/tickets')
  window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
  sent = []
  navigations = []
  refreshAnswer = async () => Response.json({ access_token: 'access-2', refresh_token: 'refresh-2' })
  transport.fetch = fakeAuth
  setNavigator((path, options) => {
    navigations.push({ path, replace: options?.replace ?? false })
  })
  saveTokens('access-1', 'refresh-1')
})

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
})

describe('account client meeting a 401', () => {
  it.each([
    {
      name: 'renewed',
      refresh: async () => Response.json({ access_token: 'access-2', refresh_token: 'refresh-2' }),
      status: 200,
      signedIn: true,
      to: [],
    },
    { name: 'refused', refresh: async () => new Response(null, { status: 401 }), status: 401, signedIn: false, to: ['/login'] },
    { name: 'unreachable', refresh: () => Promise.reject(new TypeError('offline')), status: 401, signedIn: true, to: [] },
    { name: 'malformed', refresh: async () => Response.json({ access_token: 'x' }), status: 401, signedIn: true, to: [] },
  ])('renewal $name: answers $status', async ({ refresh, status, signedIn, to }) => {
    refreshAnswer = refresh
    const response = await accountApi.currentUser()
    expect(response.status).toBe(status)
    const profileCalls = sent.filter((s) => s.url.endsWith('/api/auth/user'))
    expect(profileCalls).toHaveLength(status === 200 ? 2 : 1)
    expect(localStorage.getItem('refresh_token') !== null).toBe(signedIn)
    expect(navigations.map((n) => n.path)).toEqual(to)
  })

  it('lets the entry page end a refused sign-in without leaving the page', async () => {
    refreshAnswer = async () => new Response(null, { status: 403 })
    const ended = vi.fn()
    await accountApi.profile({ onSignInEnded: ended })
    expect(ended).toHaveBeenCalledOnce()
    expect(navigations).toEqual([])
  })

  it.each([
    { name: 'JSON body', call: () => accountApi.forgotPassword('a@b.test'), type: 'application/json' },
    { name: 'multipart avatar', call: () => accountApi.uploadAvatar(new Blob(['x'])), type: null },
  ])('sends $name with the bearer token and content type $type', async ({ call, type }) => {
    refreshAnswer = async () => new Response(null, { status: 500 })
    await call()
    const first = sent[0]
    expect(first?.headers.get('Accept')).toBe('application/json')
    expect(first?.headers.get('Content-Type')).toBe(type)
    expect(first?.headers.get('Authorization')).toBe('Bearer access-1')
  })
})

describe('workspace list', () => {
  const W = { id: 'w1', nick_name: 'demo' }
  it.each([
    { name: 'bare array', body: [W], list: [W] },
    { name: 'data array', body: { data: [W, 'junk'] }, list: [W] },
    { name: 'single record in data', body: { data: W }, list: [W] },
    { name: 'nothing usable', body: { message: 'no' }, list: [] },
  ])('$name', ({ body, list }) => {
    expect(workspacesIn(body)).toEqual(list)
  })
})

describe('sign-out', () => {
  it('runs the steps in order, clears the sign-in, posts the logout that survives unload and leaves for /', async () => {
    const order: string[] = []
    const unregister = [
      registerSignOutStep(() => order.push('push')),
      registerSignOutStep(() => {
        order.push('throws')
        throw new Error('boom')
      }),
      registerSignOutStep(() => {
        order.push('rejects')
        return Promise.reject(new Error('offline'))
      }),
    ]
    localStorage.setItem('user', '{"id":"u1"}')
    localStorage.setItem('app_access_token', 'w-token')
    await signOut()
    unregister.forEach((off) => off())
    expect(order).toEqual(['push', 'throws', 'rejects'])
    for (const key of ['access_token', 'refresh_token', 'app_access_token', 'user']) expect(localStorage.getItem(key)).toBeNull()
    const logout = sent.find((s) => s.url === `${AUTH}/oauth/logout`)
    expect(Object.fromEntries(new URLSearchParams(String(logout?.init.body)))).toEqual({ client_id: 'queltesk-front', refresh_token: 'refresh-1' })
    expect(logout?.init).toMatchObject({ method: 'POST', keepalive: true, credentials: 'include', redirect: 'manual' })
    expect(navigations).toEqual([{ path: '/', replace: true }])
  })

  it('still signs out when the logout cannot be sent', async () => {
    transport.fetch = () => Promise.reject(new TypeError('offline'))
    await signOut()
    expect(localStorage.getItem('access_token')).toBeNull()
    expect(navigations).toEqual([{ path: '/', replace: true }])
  })
})
