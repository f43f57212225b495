import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { acceptJsonRequest, accessTokenRequest, uploadRequest } from './direct-requests'
import { setNavigator } from './navigation'
import { socketToken } from './socket-token'
import { saveTokens, saveWorkspaceToken, workspaceToken } from './tokens'
import { transport } from './transport'
import { fakeJwt } from './testing/fake-jwt'
import { AUTH_URL, DESK_URL, FakeService } from './testing/fake-service'
import { saveWorkspaceRecord } from './workspace-records'

const realFetch = transport.fetch
const DEMO_ID = '0f6c2a7e-1111-4aaa-8bbb-000000000001'
const OTHER_ID = '0f6c2a7e-2222-4aaa-8bbb-000000000002'
const OLD_ACCESS = fakeJwt({ sub: 'u1', gen: 1 })
const UPLOAD = `${DESK_URL}/api/chat/t1/upload`
const WEBHOOK = `${DESK_URL}/api/admin/whatsapp/webhook`

let service: FakeService
let navigations: string[]

async function run<T>(pending: Promise<T>): Promise<T> {
  await vi.runAllTimersAsync()
  return pending
}

beforeEach(() => {
  vi.useFakeTimers()
  localStorage.clear()
  history.replaceState(null, '', '/demo/tickets/t1')
  window.__QUELT_CONFIG__ = { authUrl: AUTH_URL }
  service = new FakeService()
  service.install()
  navigations = []
  setNavigator((path) => {
    navigations.push(path)
  })
  saveWorkspaceRecord({ id: DEMO_ID, nick_name: 'demo', name: 'Demo Support', server_url: DESK_URL })
  saveWorkspaceRecord({ id: OTHER_ID, nick_name: 'northwind', name: 'Northwind', server_url: DESK_URL })
  saveTokens(OLD_ACCESS, 'refresh-1')
})

afterEach(() => {
  vi.useRealTimers()
  transport.fetch = realFetch
})

describe('socket token', () => {
  it.each([
    { name: 'workspace token of the current workspace', scoped: { org_id: DEMO_ID }, access: true, expected: 'scoped' },
    { name: 'workspace token without a claim', scoped: { sub: 'x' }, access: true, expected: 'scoped' },
    { name: 'workspace token of another workspace', scoped: { org_id: OTHER_ID }, access: true, expected: 'access' },
    { name: 'access token only', scoped: null, access: true, expected: 'access' },
    { name: 'nothing stored', scoped: null, access: false, expected: '' },
  ])('$name', ({ scoped, access, expected }) => {
    localStorage.clear()
    saveWorkspaceRecord({ id: DEMO_ID, nick_name: 'demo', name: 'Demo Support', server_url: DESK_URL })
    const scopedToken = scoped ? fakeJwt(scoped) : null
    if (scopedToken) saveWorkspaceToken(scopedToken)
    if (access) saveTokens(OLD_ACCESS, 'refresh-1')
    const byName: Record<string, string> = { scoped: scopedToken ?? '', access: OLD_ACCESS, '': '' }
    expect(socketToken()).toBe(byName[expected])
  })
})

describe('access-token-only request', () => {
  it('sends the access token even with a workspace token stored, with no JSON headers and no renewal', async () => {
    saveWorkspaceToken(fakeJwt({ org_id: DEMO_ID }))
    const response = await run(accessTokenRequest(`${DESK_URL}/api/tickets/t1/assign-self?organization_id=${DEMO_ID}`, { method: 'POST' }))
    expect(response.status).toBe(401)
    expect(service.calls).toHaveLength(1)
    const [call] = service.calls
    expect(call?.headers.get('Authorization')).toBe(`Bearer ${OLD_ACCESS}`)
    expect([call?.headers.get('Content-Type'), call?.headers.get('Accept')]).toEqual([null, null])
  })
})

describe('webhook administration request', () => {
  it('renews on 401 and resends once with only Accept', async () => {
    const response = await run(acceptJsonRequest(WEBHOOK))
    expect(response.status).toBe(200)
    expect(service.callsTo('/api/auth/refresh')).toHaveLength(1)
    const calls = service.callsTo('/api/admin/whatsapp')
    expect(calls).toHaveLength(2)
    expect(calls.map((c) => [c.headers.get('Accept'), c.headers.get('Content-Type')])).toEqual([
      ['application/json', null],
      ['application/json', null],
    ])
  })

  it('signs out and returns the first response when renewal is refused', async () => {
    service.refreshMode = { kind: 'status', status: 401 }
    const response = await run(acceptJsonRequest(WEBHOOK))
    expect(response.status).toBe(401)
    expect(navigations).toEqual(['/login'])
  })
})

describe('chat upload', () => {
  function upload(): Promise<Response> {
    const body = new FormData()
    body.append('file', new Blob(['x']), 'x.txt')
    return uploadRequest('demo', UPLOAD, { method: 'POST', body, headers: { 'Content-Type': 'multipart/form-data' } })
  }

  it('on 401 renews, obtains this workspace token and resends with it', async () => {
    const response = await run(upload())
    expect(response.status).toBe(200)
    const bearers = service.bearers('/upload')
    expect(bearers).toEqual([OLD_ACCESS, workspaceToken()])
    expect(service.callsTo('/upload').every((c) => c.headers.get('Content-Type') === null)).toBe(true)
  })

  it('on 403 without a workspace token obtains one and resends once', async () => {
    service.validAccess.add(OLD_ACCESS)
    service.forcedStatuses = [403]
    const response = await run(upload())
    expect(response.status).toBe(200)
    expect(service.callsTo('validate-user-details')).toHaveLength(1)
    expect(service.callsTo('/upload')).toHaveLength(2)
  })

  it('returns a refused renewal first response and signs out', async () => {
    service.refreshMode = { kind: 'status', status: 403 }
    const response = await run(upload())
    expect(response.status).toBe(401)
    expect(service.callsTo('/upload')).toHaveLength(1)
    expect(navigations).toEqual(['/login'])
  })
})
