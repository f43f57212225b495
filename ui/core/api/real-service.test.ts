// @vitest-environment node
// Token lifecycle against the real service on loopback, with short-lived access tokens.
import { createHash, randomBytes } from 'node:crypto'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { authorizedRequest } from './authorized-request'
import { setNavigator } from './navigation'
import { accessToken, refreshToken, saveTokens, tokens } from './tokens'
import { transport } from './transport'

const SERVER_BIN = process.env.QUELT_SERVER_BIN ?? ''
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..')
const CLIENT_ID = 'queltesk-front'
const REDIRECT_URI = 'io.quelt.queltdesk://oauth/callback'
const PASSWORD = `pw-${randomBytes(9).toString('base64url')}`

interface ServiceProcess {
  waitForLine(pattern: RegExp, options?: { timeout?: number }): Promise<string>
  stop(): Promise<unknown>
}
interface ProcessLib {
  startProcess(command: string, args: string[], options: { name: string }): ServiceProcess
}
interface WaitLib {
  waitFor<T>(condition: () => Promise<T> | T, options?: { timeout?: number; interval?: number; what?: string }): Promise<T>
}

async function harness<T>(name: string): Promise<T> {
  return (await import(/* @vite-ignore */ pathToFileURL(path.join(ROOT, 'tests/lib', name)).href)) as T
}

const base64Url = (bytes: Buffer) => bytes.toString('base64url')

// Authorization-code sign-in with PKCE, as the sign-in page would do it.
async function signIn(baseUrl: string, login: string): Promise<{ access_token: string; refresh_token: string }> {
  const verifier = base64Url(randomBytes(32))
  const challenge = base64Url(createHash('sha256').update(verifier).digest())
  const authorize = await fetch(`${baseUrl}/oauth/authorize`, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({
      response_type: 'code',
      client_id: CLIENT_ID,
      redirect_uri: REDIRECT_URI,
      scope: 'openid profile',
      state: 'st',
      code_challenge: challenge,
      code_challenge_method: 'S256',
      login,
      password: PASSWORD,
    }),
  })
  const location = authorize.headers.get('location') ?? ''
  const code = new URL(location).searchParams.get('code')
  if (!code) throw new Error(`authorize answered ${authorize.status} ${location}`)
  const token = await fetch(`${baseUrl}/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ grant_type: 'authorization_code', client_id: CLIENT_ID, code, redirect_uri: REDIRECT_URI, code_verifier: verifier }),
  })
  if (token.status !== 200) throw new Error(`token exchange answered ${token.status}: ${await token.text()}`)
  return (await token.json()) as { access_token: string; refresh_token: string }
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
  let service: ServiceProcess | undefined
  let dataDir = ''
  let baseUrl = ''
  let waitFor: WaitLib['waitFor']
  const navigations: string[] = []
  const refreshCalls: string[] = []
  const realFetch = transport.fetch

  beforeAll(async () => {
    const { startProcess } = await harness<ProcessLib>('process.mjs')
    ;({ waitFor } = await harness<WaitLib>('wait.mjs'))
    dataDir = mkdtempSync(path.join(tmpdir(), 'quelt-ui-tokens-'))
    service = startProcess(
      SERVER_BIN,
      ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--demo', '--demo-password', PASSWORD, '--access-token-ttl', '2', '--refresh-grace', '0'],
      { name: 'quelt-server' },
    )
    const line = await service.waitForLine(/^quelt-server listening on http:\/\/127\.0\.0\.1:\d+$/, { timeout: 20000 })
    baseUrl = line.replace('quelt-server listening on ', '')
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
    await service?.stop()
    if (dataDir) rmSync(dataDir, { recursive: true, force: true })
  })

  async function expired(token: string): Promise<boolean> {
    const response = await fetch(`${baseUrl}/api/auth/user`, { headers: { Authorization: `Bearer ${token}` } })
    return response.status === 401
  }

  it('renews an expired sign-in once for a burst of calls, and a reused refresh token ends the sign-in', async () => {
    const pair = await signIn(baseUrl, 'admin@demo.test')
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
    const reuse = await fetch(`${baseUrl}/api/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: pair.refresh_token }),
    })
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
