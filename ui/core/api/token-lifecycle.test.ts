import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { authorizedRequest } from './authorized-request'
import { AuthenticationError, TransientRefreshError } from './errors'
import { validateMembership, validateWorkspaceMembership } from './membership'
import { obtainWorkspaceToken } from './workspace-token'
import { setNavigator } from './navigation'
import { refresh } from './refresh'
import { accessToken, refreshToken, saveTokens, saveWorkspaceToken, workspaceToken } from './tokens'
import { transport } from './transport'
import { fakeJwt } from './testing/fake-jwt'
import { AUTH_URL, DESK_URL, FakeService, type RefreshMode } from './testing/fake-service'
import { saveWorkspaceRecord } from './workspace-records'

const realFetch = transport.fetch
const DEMO_ID = '0f6c2a7e-1111-4aaa-8bbb-000000000001'
const OTHER_ID = '0f6c2a7e-2222-4aaa-8bbb-000000000002'
const OLD_ACCESS = fakeJwt({ sub: 'u1', gen: 1 })
const TICKETS = `${DESK_URL}/api/tickets?organization_id=${DEMO_ID}`

let service: FakeService
let navigations: string[]

function goTo(path: string): void {
  history.replaceState(null, '', path)
}

async function settle<T>(pending: Promise<T>[]): Promise<T[]> {
  await vi.runAllTimersAsync()
  return Promise.all(pending)
}

function burst(count: number, url = TICKETS, init?: RequestInit): Promise<Response>[] {
  return Array.from({ length: count }, () => authorizedRequest(url, init))
}

beforeEach(() => {
  vi.useFakeTimers()
  localStorage.clear()
  goTo('/demo/tickets')
  window.__QUELT_CONFIG__ = { authUrl: AUTH_URL }
  service = new FakeService()
  service.install()
  navigations = []
  setNavigator(async (path) => {
    navigations.push(path)
  })
  saveWorkspaceRecord({ id: DEMO_ID, nick_name: 'demo', name: 'Demo Support', server_url: DESK_URL })
  saveTokens(OLD_ACCESS, 'refresh-1')
})

afterEach(() => {
  vi.useRealTimers()
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
})

describe('ten requests meeting an expired token', () => {
  const otherTabAccess = fakeJwt({ sub: 'u1', tab: 2 })
  const cases: {
    name: string
    mode: RefreshMode
    status: number
    signedOut: boolean
    access: () => string | null
  }[] = [
    { name: 'renewal granted', mode: { kind: 'rotate' }, status: 200, signedOut: false, access: () => fakeJwt({ sub: 'u1', gen: 2 }) },
    { name: 'renewal refused with 401', mode: { kind: 'status', status: 401 }, status: 401, signedOut: true, access: () => null },
    { name: 'renewal refused with 403', mode: { kind: 'status', status: 403 }, status: 401, signedOut: true, access: () => null },
    {
      name: 'refused after another tab stored a new pair',
      mode: { kind: 'other-tab-then', status: 401, pair: [otherTabAccess, 'refresh-tab2'] },
      status: 200,
      signedOut: false,
      access: () => otherTabAccess,
    },
    { name: 'network failure', mode: { kind: 'network' }, status: 401, signedOut: false, access: () => OLD_ACCESS },
    {
      name: '2xx without a refresh token',
      mode: { kind: 'status', status: 200, body: { access_token: 'a' } },
      status: 401,
      signedOut: false,
      access: () => OLD_ACCESS,
    },
    { name: 'service error', mode: { kind: 'status', status: 502 }, status: 401, signedOut: false, access: () => OLD_ACCESS },
  ]

  it.each(cases)('$name', async ({ mode, status, signedOut, access }) => {
    service.refreshMode = mode
    // No workspace token can be had, so resends carry the renewed access token itself.
    service.workspaceTokenFor = () => null
    const responses = await settle(burst(10))

    expect(service.callsTo('/api/auth/refresh')).toHaveLength(1)
    expect(responses.map((r) => r.status)).toEqual(Array(10).fill(status))
    expect(accessToken()).toBe(access())
    expect(navigations).toEqual(signedOut ? ['/login'] : [])
    const apiBearers = service.bearers('/api/tickets')
    if (status === 200) {
      expect(apiBearers.slice(0, 10)).toEqual(Array(10).fill(OLD_ACCESS))
      expect(apiBearers.slice(10)).toEqual(Array(10).fill(access()))
    } else {
      expect(apiBearers).toEqual(Array(10).fill(OLD_ACCESS))
    }
    if (signedOut) expect([refreshToken(), localStorage.getItem('user')]).toEqual([null, null])
  })

  it('re-obtains one workspace token for all ten and resends with it', async () => {
    saveWorkspaceToken(fakeJwt({ org_id: DEMO_ID, stale: true }))
    const responses = await settle(burst(10))

    expect(service.callsTo('/api/auth/refresh')).toHaveLength(1)
    expect(service.callsTo('validate-user-details')).toHaveLength(1)
    expect(responses.every((r) => r.status === 200)).toBe(true)
    const resent = service.bearers('/api/tickets').slice(10)
    expect(new Set(resent)).toEqual(new Set([workspaceToken()]))
  })
})

describe('refresh', () => {
  it.each([
    { mode: { kind: 'network' } as RefreshMode, error: TransientRefreshError, message: 'network' },
    {
      mode: { kind: 'status', status: 200, body: { refresh_token: 'r' } } as RefreshMode,
      error: TransientRefreshError,
      message: 'malformed refresh response',
    },
    {
      mode: { kind: 'status', status: 200, body: { access_token: '', refresh_token: 'r' } } as RefreshMode,
      error: TransientRefreshError,
      message: 'malformed refresh response',
    },
    { mode: { kind: 'status', status: 200 } as RefreshMode, error: TransientRefreshError, message: 'malformed refresh response' },
    { mode: { kind: 'status', status: 500 } as RefreshMode, error: TransientRefreshError, message: 'refresh failed with 500' },
    { mode: { kind: 'status', status: 401 } as RefreshMode, error: AuthenticationError, message: 'refresh rejected' },
    { mode: { kind: 'status', status: 403 } as RefreshMode, error: AuthenticationError, message: 'refresh rejected' },
  ])('$mode.kind $mode.status → $message', async ({ mode, error, message }) => {
    service.refreshMode = mode
    const [outcome] = await settle([refresh(OLD_ACCESS).catch((err: unknown) => err)])
    expect(outcome).toBeInstanceOf(error)
    expect((outcome as Error).message).toBe(message)
  })

  it('fails as finished sign-in without asking the server when no refresh token is stored', async () => {
    localStorage.removeItem('refresh_token')
    const outcome = await refresh(OLD_ACCESS).catch((err: unknown) => err)
    expect(outcome).toEqual(new AuthenticationError('no refresh token'))
    expect(service.calls).toHaveLength(0)
  })

  it('posts the stored refresh token as JSON with credentials', async () => {
    await settle([refresh(OLD_ACCESS)])
    const [call] = service.callsTo('/api/auth/refresh')
    expect(call?.method).toBe('POST')
    expect(call?.credentials).toBe('include')
    expect(call?.headers.get('Content-Type')).toBe('application/json')
    expect(JSON.parse(String(call?.body))).toEqual({ refresh_token: 'refresh-1' })
  })

  it('shares one renewal with a 401 that lands after it settled', async () => {
    service.latency = 10
    service.workspaceTokenFor = () => null
    const early = authorizedRequest(TICKETS)
    await vi.advanceTimersByTimeAsync(5)
    // Sent with the old token, answered only after the first renewal is done.
    service.latency = 100
    const late = authorizedRequest(TICKETS)
    service.latency = 10
    const responses = await settle([early, late])
    expect(responses.map((r) => r.status)).toEqual([200, 200])
    expect(service.callsTo('/api/auth/refresh')).toHaveLength(1)
  })
})

describe('authorized request', () => {
  it('returns a second 401 after the resend instead of looping', async () => {
    service.alwaysStatus = 401
    const [response] = await settle(burst(1))
    expect(response?.status).toBe(401)
    expect(service.callsTo('/api/tickets')).toHaveLength(2)
    expect(service.callsTo('/api/auth/refresh')).toHaveLength(1)
  })

  it('shares one workspace-token acquisition among concurrent 403s and resends each once', async () => {
    service.validAccess.add(OLD_ACCESS)
    service.forcedStatuses = Array(5).fill(403)
    const responses = await settle(burst(5))
    expect(service.callsTo('validate-user-details')).toHaveLength(1)
    expect(responses.map((r) => r.status)).toEqual(Array(5).fill(200))
    expect(service.bearers('/api/tickets').slice(5)).toEqual(Array(5).fill(workspaceToken()))
  })

  it('returns a 403 unchanged while a workspace token is stored', async () => {
    const scoped = fakeJwt({ org_id: DEMO_ID })
    saveWorkspaceToken(scoped)
    service.alwaysStatus = 403
    const [response] = await settle(burst(1))
    expect(response?.status).toBe(403)
    expect(service.calls.map((c) => c.url)).toEqual([TICKETS])
    expect(workspaceToken()).toBe(scoped)
  })

  it('does not resend a 403 with a workspace token issued for another workspace', async () => {
    service.validAccess.add(OLD_ACCESS)
    service.workspaceTokenFor = () => fakeJwt({ org_id: OTHER_ID })
    service.alwaysStatus = 403
    const [response] = await settle(burst(1))
    expect(response?.status).toBe(403)
    expect(service.callsTo('/api/tickets')).toHaveLength(1)
  })

  it.each([
    { name: 'another workspace', orgId: OTHER_ID, dropped: true },
    { name: 'the same workspace in other letter case', orgId: DEMO_ID.toUpperCase(), dropped: false },
    { name: 'no workspace claim', orgId: undefined, dropped: false },
  ])('a stored workspace token of $name is dropped before sending: $dropped', async ({ orgId, dropped }) => {
    const scoped = fakeJwt(orgId === undefined ? { sub: 'x' } : { org_id: orgId })
    saveWorkspaceToken(scoped)
    service.validAccess.add(OLD_ACCESS)
    service.validWorkspace.add(scoped)
    await settle(burst(1))
    expect(service.bearers('/api/tickets')).toEqual([dropped ? OLD_ACCESS : scoped])
    expect(workspaceToken()).toBe(dropped ? null : scoped)
  })

  it('targets the current route workspace when the URL names none', async () => {
    saveWorkspaceToken(fakeJwt({ org_id: OTHER_ID }))
    service.validAccess.add(OLD_ACCESS)
    await settle(burst(1, `${DESK_URL}/api/me/availability`))
    expect(service.bearers('/api/me/availability')).toEqual([OLD_ACCESS])
  })

  it.each<{ name: string; init: RequestInit; contentType: string | null; accept: string }>([
    { name: 'JSON by default', init: {}, contentType: 'application/json', accept: 'application/json' },
    { name: 'caller headers on top', init: { headers: { Accept: 'text/csv' } }, contentType: 'application/json', accept: 'text/csv' },
    {
      name: 'multipart leaves Content-Type to the transport',
      init: { method: 'POST', body: new FormData(), headers: { 'Content-Type': 'multipart/form-data' } },
      contentType: null,
      accept: 'application/json',
    },
  ])('headers: $name', async ({ init, contentType, accept }) => {
    service.validAccess.add(OLD_ACCESS)
    await settle(burst(1, TICKETS, init))
    const [call] = service.calls
    expect(call?.headers.get('Content-Type')).toBe(contentType)
    expect(call?.headers.get('Accept')).toBe(accept)
    expect(call?.headers.get('Authorization')).toBe(`Bearer ${OLD_ACCESS}`)
  })
})

describe('redirect to sign-in', () => {
  it.each(['/login', '/login/callback', '/otp', '/otp/verify', '/signup', '/signup/workspace'])('stays put on %s', async (path) => {
    goTo(path)
    service.refreshMode = { kind: 'status', status: 401 }
    await settle(burst(3))
    expect(navigations).toEqual([])
    expect(accessToken()).toBe(OLD_ACCESS)
  })

  it('navigates again after an earlier redirect has settled', async () => {
    service.refreshMode = { kind: 'status', status: 401 }
    await settle(burst(2))
    saveTokens(OLD_ACCESS, 'refresh-1')
    await settle(burst(2))
    expect(navigations).toEqual(['/login', '/login'])
  })
})

describe('membership validation', () => {
  it('keeps one call in flight per workspace id', async () => {
    service.validAccess.add(OLD_ACCESS)
    const other = { id: OTHER_ID, server_url: DESK_URL }
    const demo = { id: DEMO_ID, server_url: DESK_URL }
    const results = await settle([validateMembership(demo), validateMembership(demo), validateMembership(other)])
    expect(service.callsTo('validate-user-details')).toHaveLength(2)
    expect(results[0]).toBe(results[1])
  })

  it('renews once on 401 and stores the issued workspace token', async () => {
    const [result] = await settle([validateMembership({ id: DEMO_ID, server_url: DESK_URL })])
    expect(result?.status).toBe(200)
    expect(service.callsTo('/api/auth/refresh')).toHaveLength(1)
    expect(workspaceToken()).toBe((result?.body as { token: string }).token)
  })

  it('answers 401 without a request when no token is known', async () => {
    localStorage.clear()
    const result = await validateMembership({ id: DEMO_ID, server_url: DESK_URL })
    expect(result).toEqual({ status: 401, body: null })
    expect(service.calls).toHaveLength(0)
  })
})

describe('obtain workspace token', () => {
  it('shares one acquisition per workspace, never across workspaces', async () => {
    service.validAccess.add(OLD_ACCESS)
    saveWorkspaceRecord({ id: OTHER_ID, nick_name: 'northwind', name: 'Northwind', server_url: DESK_URL })
    goTo('/demo/tickets')
    const tokens = await settle([obtainWorkspaceToken(null, 'demo'), obtainWorkspaceToken(null, 'northwind'), obtainWorkspaceToken()])
    const asked = service.callsTo('validate-user-details').map((call) => new URL(call.url).searchParams.get('organization_id'))
    expect(asked.sort()).toEqual([DEMO_ID, OTHER_ID].sort())
    expect(tokens[0]).not.toBeNull()
    expect(tokens[2]).toBe(tokens[0])
  })

  it.each([
    { name: 'no nickname in the route', path: '/', record: true, status: 200 },
    { name: 'no stored record', path: '/nowhere/tickets', record: true, status: 200 },
    { name: 'a record without server_url', path: '/demo/tickets', record: false, status: 200 },
    { name: 'a refused membership', path: '/demo/tickets', record: true, status: 403 },
  ])('gives nothing for $name', async ({ path, record, status }) => {
    goTo(path)
    if (!record) saveWorkspaceRecord({ id: DEMO_ID, nick_name: 'demo', name: 'Demo', server_url: '' })
    service.validAccess.add(OLD_ACCESS)
    service.membershipStatus = status
    const [token] = await settle([obtainWorkspaceToken()])
    expect(token).toBeNull()
    expect(workspaceToken()).toBeNull()
  })
})

describe('membership check for the workspace shell', () => {
  it.each([
    { name: 'granted', refresh: { kind: 'rotate' } as RefreshMode, status: 200, hasBody: true, navigated: [] as string[] },
    { name: 'finished sign-in', refresh: { kind: 'status', status: 401 } as RefreshMode, status: 401, hasBody: false, navigated: ['/login'] },
  ])('$name answers $status', async ({ refresh: mode, status, hasBody, navigated }) => {
    service.refreshMode = mode
    const [response] = await settle([validateWorkspaceMembership('demo', DEMO_ID)])
    expect(response?.status).toBe(status)
    const text = await response?.text()
    expect(text !== '').toBe(hasBody)
    expect(navigations).toEqual(navigated)
  })

  it('lets a transient renewal failure reach the caller', async () => {
    service.refreshMode = { kind: 'network' }
    const [outcome] = await settle([validateWorkspaceMembership('demo', DEMO_ID).catch((err: unknown) => err)])
    expect(outcome).toEqual(new TransientRefreshError('network'))
    expect(accessToken()).toBe(OLD_ACCESS)
  })
})
