// @vitest-environment node
// Token lifecycle against the real service on loopback, with short-lived access tokens.
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { authorizedRequest } from './authorized-request'
import { setNavigator } from './navigation'
import { accessToken, refreshToken, saveTokens, tokens } from './tokens'
import { transport } from './transport'

const SERVER_BIN = process.env.QUELT_SERVER_BIN ?? ''
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..')

interface TokenAnswer {
  access_token: string
  refresh_token: string
}
interface RunningServer {
  url: string
  demoPassword: string
  stop(): Promise<unknown>
}
interface ServerLib {
  startServer(options: { flags: string[] }): Promise<RunningServer>
  signIn(url: string, options: { login: string; password: string }): Promise<TokenAnswer>
  refresh(url: string, refreshToken: string): Promise<Response>
}
interface WaitLib {
  waitFor<T>(condition: () => Promise<T> | T, options?: { timeout?: number; interval?: number; what?: string }): Promise<T>
}

// The shared harness is plain JavaScript outside this project, so it is loaded by path.
async function harness<T>(name: string): Promise<T> {
  return (await import(/* @vite-ignore */ pathToFileURL(path.join(ROOT, 'tests/lib', name)).href)) as T
}

function installStore(): void {
  const data = new Map<string, string>()
  vi.stubGlobal('localStorage', {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, String(v)),
    removeItem: (k: string) => void data.delete(k),
    clear: () => data.clear(),
  })
}

describe.skipIf(!SERVER_BIN)('against quelt-server (QUELT_SERVER_BIN)', () => {
  let server: RunningServer | undefined
  let lib: ServerLib
  let baseUrl = ''
  let waitFor: WaitLib['waitFor']
  const navigations: string[] = []
  const refreshCalls: string[] = []
  const realFetch = transport.fetch

  beforeAll(async () => {
    lib = await harness<ServerLib>('server.mjs')
    ;({ waitFor } = await harness<WaitLib>('wait.mjs'))
    // Two-second access tokens, and no grace for a rotated-out refresh token.
    server = await lib.startServer({ flags: ['--access-token-ttl', '2', '--refresh-grace', '0'] })
    baseUrl = server.url
    installStore()
    vi.stubGlobal('window', { __QUELT_CONFIG__: { authUrl: baseUrl }, addEventListener() {} })
    setNavigator((to) => {
      navigations.push(to)
    })
    transport.fetch = (url, init) => {
      if (url.endsWith('/api/auth/refresh')) refreshCalls.push(url)
      return realFetch(url, init)
    }
  }, 30000)

  afterAll(async () => {
    transport.fetch = realFetch
    vi.unstubAllGlobals()
    await server?.stop()
  })

  async function expired(token: string): Promise<boolean> {
    const response = await fetch(`${baseUrl}/api/auth/user`, { headers: { Authorization: `Bearer ${token}` } })
    return response.status === 401
  }

  it('renews an expired sign-in once for a burst of calls, and a reused refresh token ends the sign-in', async () => {
    const pair = await lib.signIn(baseUrl, { login: 'admin@demo.test', password: server?.demoPassword ?? '' })
    saveTokens(pair.access_token, pair.refresh_token)
    await waitFor(() => expired(pair.access_token), { timeout: 10000, interval: 200, what: 'the access token to expire' })

    const burst = await Promise.all(Array.from({ length: 20 }, () => authorizedRequest(`${baseUrl}/api/auth/user`)))
    expect(burst.map((r) => r.status)).toEqual(Array(20).fill(200))
    expect(refreshCalls).toHaveLength(1)
    const renewed = tokens()
    expect(renewed?.refresh_token).not.toBe(pair.refresh_token)
    const body = (await burst[0]?.json()) as { data: { email: string } }
    expect(body.data.email).toBe('admin@demo.test')

    // The rotated-out token presented again: the service ends the whole sign-in.
    const reuse = await lib.refresh(baseUrl, pair.refresh_token)
    expect(reuse.status).toBe(401)

    await waitFor(() => expired(renewed?.access_token ?? ''), { timeout: 10000, interval: 200, what: 'the renewed token to expire' })
    const after = await authorizedRequest(`${baseUrl}/api/auth/user`)
    expect(after.status).toBe(401)
    expect(refreshCalls).toHaveLength(2)
    expect([accessToken(), refreshToken()]).toEqual([null, null])
    expect(navigations).toEqual(['/login'])
  }, 40000)
})

if (!SERVER_BIN) console.warn('real-service token tests skipped: QUELT_SERVER_BIN is not set')
