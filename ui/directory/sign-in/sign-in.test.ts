import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { setNavigator, transport, type HostBridge, type HostEvent } from '../../core'
import { callbackParams } from './callback-url'
import { completeSignIn } from './complete-sign-in'
import { createDeepLinkCompletion } from './deep-link-completion'
import { FLOW_PREFIX, PENDING_LIFETIME_MS } from './pending-sign-in'
import { signInError } from './sign-in-error'
import { startSignIn } from './start-sign-in'
import { AUTH, DEMO, FakeAuthServer } from './testing/fake-auth-server'
import { installHostBridge, removeHostBridge } from '../../core'

const realFetch = transport.fetch
let server: FakeAuthServer
let navigations: string[]

function hosted(bridge: Partial<HostBridge> = {}): void {
  installHostBridge({
    invoke: bridge.invoke ?? (async () => null),
    listen: bridge.listen ?? (async () => () => undefined),
  })
}

// Plays the user in the browser: start, sign in on the hosted page, come back with the code.
async function callbackFor(next: string | null = null): Promise<{ url: string; state: string; code: string }> {
  const started = await startSignIn(next)
  const code = server.authorized(started.url)
  return { url: `io.quelt.queltdesk://oauth/callback?code=${code}&state=${started.state}`, state: started.state, code }
}

function complete(url: string, progress?: (text: string) => void): Promise<void> {
  return completeSignIn(callbackParams(url) ?? new URLSearchParams(), progress)
}

function stored(key: string): unknown {
  return JSON.parse(localStorage.getItem(key) ?? 'null')
}

async function failure(promise: Promise<unknown>): Promise<string> {
  return promise.then(
    () => 'no failure',
    (err: unknown) => (err instanceof Error ? err.message : String(err)),
  )
}

beforeEach(() => {
  localStorage.clear()
  sessionStorage.clear()
  window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
  server = new FakeAuthServer()
  server.install()
  navigations = []
  setNavigator((path) => {
    navigations.push(path)
  })
})

afterEach(() => {
  transport.fetch = realFetch
  removeHostBridge()
  delete window.__QUELT_CONFIG__
  vi.useRealTimers()
})

describe('callback URL', () => {
  it.each([
    { url: 'io.quelt.queltdesk://oauth/callback?code=c&state=s', code: 'c' },
    { url: 'IO.QUELT.QUELTDESK://oauth/callback?code=c&state=s', code: 'c' },
    { url: 'https://oauth/callback?code=c&state=s', code: null },
    { url: 'io.quelt.other://oauth/callback?code=c&state=s', code: null },
    { url: 'io.quelt.queltdesk://login/callback?code=c&state=s', code: null },
    { url: 'io.quelt.queltdesk://oauth/callback/extra?code=c', code: null },
    { url: 'io.quelt.queltdesk:oauth/callback?code=c', code: null },
    { url: 'not a url', code: null },
  ])('$url is a callback: $code', ({ url, code }) => {
    expect(callbackParams(url)?.get('code') ?? null).toBe(code)
  })
})

describe('completing sign-in fails with the reason', () => {
  it.each([
    { query: 'error=access_denied&error_description=User+said+no', text: 'Authorization failed: access_denied — User said no' },
    { query: 'error=access_denied', text: 'Authorization failed: access_denied' },
    { query: 'state=s1', text: 'Missing code or state on callback URL' },
    { query: 'code=c1', text: 'Missing code or state on callback URL' },
    { query: 'code=c1&state=never-stored', text: 'Login state expired or unknown — please try again' },
  ])('$query', async ({ query, text }) => {
    hosted()
    expect(await failure(completeSignIn(new URLSearchParams(query)))).toBe(text)
    expect(server.tokenPosts()).toHaveLength(0)
    expect(localStorage.getItem('access_token')).toBeNull()
  })

  it.each([
    { name: 'description', answer: { status: 400, body: { error: 'invalid_grant', error_description: 'Code expired' } }, text: 'Code expired' },
    { name: 'error code', answer: { status: 400, body: { error: 'invalid_grant' } }, text: 'invalid_grant' },
    { name: 'bare status', answer: { status: 502, body: 'gateway' }, text: 'Token exchange failed (502)' },
    { name: 'success without tokens', answer: { status: 200, body: { access_token: 'a' } }, text: 'Token exchange failed (200)' },
  ])('token exchange refused: $name', async ({ answer, text }) => {
    hosted()
    const { url } = await callbackFor()
    server.tokenAnswer = answer
    expect(await failure(complete(url))).toBe(text)
    expect(localStorage.getItem('access_token')).toBeNull()
    expect(navigations).toEqual([])
  })

  it('uses a pending record once, even when the first use failed', async () => {
    hosted()
    const { url, state } = await callbackFor()
    server.tokenAnswer = { status: 500, body: {} }
    await failure(complete(url))
    server.tokenAnswer = null
    expect(await failure(complete(url))).toBe('Login state expired or unknown — please try again')
    expect(localStorage.getItem(FLOW_PREFIX + state)).toBeNull()
  })

  it.each([
    { place: 'inside the host', host: true, text: 'Login took too long — please try again' },
    { place: 'in a plain browser', host: false, text: 'no failure' },
  ])('a record 10 minutes and 1 ms old $place', async ({ host, text }) => {
    if (host) hosted()
    vi.useFakeTimers({ toFake: ['Date'] })
    const { state, code } = await callbackFor()
    vi.setSystemTime(Date.now() + PENDING_LIFETIME_MS + 1)
    expect(await failure(completeSignIn(new URLSearchParams({ code, state })))).toBe(text)
  })
})

describe('completing sign-in', () => {
  it('proves the verifier, stores tokens and user, opens the first workspace', async () => {
    hosted()
    server.workspaces = { data: [DEMO, { ...DEMO, id: 'w2', nick_name: 'second' }, { ...DEMO, id: 'w3', nick_name: 'third' }] }
    const { url } = await callbackFor()
    const progress: string[] = []
    await complete(url, (text) => progress.push(text))
    expect(Object.fromEntries(server.tokenPosts()[0] ?? [])).toMatchObject({
      grant_type: 'authorization_code',
      client_id: 'queltesk-front',
      redirect_uri: 'io.quelt.queltdesk://oauth/callback',
    })
    expect(localStorage.getItem('access_token')).toBe('access-1')
    expect(stored('user')).toEqual({ id: 'u1', first_name: 'Ada', last_name: 'Admin', username: 'admin', email: 'admin@demo.test' })
    expect(stored('demo_organization')).toEqual(DEMO)
    expect(stored('organization')).toEqual(DEMO)
    expect(progress).toEqual(['Loading your profile…', 'Choosing your workspace…'])
    expect(navigations).toEqual(['/demo/dashboard'])
  })

  it.each([
    { next: '/demo/tickets/42?from=x', path: '/demo/tickets/42?from=x' },
    { next: '//evil.test/phish', path: '/demo/dashboard' },
    { next: 'https://evil.test/', path: '/demo/dashboard' },
    { next: null, path: '/demo/dashboard' },
  ])('after sign-in with next $next goes to $path', async ({ next, path }) => {
    const { url } = await callbackFor(next)
    await complete(url)
    expect(navigations).toEqual([path])
  })

  it.each([
    { name: 'no workspace of this product', workspaces: [] },
    { name: 'an unreadable list', workspaces: 'oops' },
  ])('with $name lands on workspace creation', async ({ workspaces }) => {
    server.workspaces = workspaces
    const { url } = await callbackFor()
    await complete(url)
    expect(navigations).toEqual(['/organization/create'])
  })

  it('without any workspace still returns to where the sign-in began, such as an invitation', async () => {
    server.workspaces = []
    const { url } = await callbackFor('/invitations/accept?token=abc')
    await complete(url)
    expect(navigations).toEqual(['/invitations/accept?token=abc'])
  })

  it('goes on without the profile when the user request fails', async () => {
    server.userStatus = 500
    const { url } = await callbackFor()
    await complete(url)
    expect(localStorage.getItem('user')).toBeNull()
    expect(navigations).toEqual(['/demo/dashboard'])
  })

  it('inside the host keeps only the newest pending sign-in; a browser drops only stale ones', async () => {
    sessionStorage.setItem(`${FLOW_PREFIX}old`, JSON.stringify({ verifier: 'v', next: null, createdAt: Date.now() - PENDING_LIFETIME_MS - 1 }))
    sessionStorage.setItem(`${FLOW_PREFIX}junk`, '{')
    const fresh = await startSignIn()
    const kept = await startSignIn()
    expect(Object.keys(sessionStorage).sort()).toEqual([FLOW_PREFIX + fresh.state, FLOW_PREFIX + kept.state].sort())
    hosted()
    const first = await startSignIn()
    const second = await startSignIn()
    expect(Object.keys(localStorage)).toEqual([FLOW_PREFIX + second.state])
    expect(await failure(completeSignIn(new URLSearchParams({ code: server.authorized(first.url), state: first.state })))).toBe(
      'Login state expired or unknown — please try again',
    )
  })
})

describe('deep-link completion', () => {
  function hostWithLaunchLink() {
    let deliver: (event: HostEvent) => void = () => undefined
    const asked: string[] = []
    const host = { launch: null as string[] | null, asked, deliver: (payload: unknown) => deliver({ event: 'deep-link://new-url', id: 1, payload }) }
    hosted({
      invoke: async (cmd) => {
        asked.push(cmd)
        return host.launch
      },
      listen: async (_event, handler) => {
        deliver = handler
        return () => undefined
      },
    })
    return host
  }

  it('completes a link delivered at launch and again as an event only once', async () => {
    const host = hostWithLaunchLink()
    const { url } = await callbackFor()
    host.launch = [url]
    const completion = createDeepLinkCompletion()
    await completion.start()
    host.deliver([url])
    host.deliver(['https://example.test/not-ours'])
    await vi.waitFor(() => expect(navigations).toEqual(['/demo/dashboard']))
    expect(server.tokenPosts()).toHaveLength(1)
    expect(host.asked).toEqual(['plugin:deep-link|get_current'])
    expect(signInError()).toBeNull()
  })

  it('leaves the failure for the sign-in page and clears it on the next link', async () => {
    const host = hostWithLaunchLink()
    const completion = createDeepLinkCompletion()
    await completion.start()
    host.deliver(['io.quelt.queltdesk://oauth/callback?error=access_denied'])
    await vi.waitFor(() => expect(signInError()).toBe('Authorization failed: access_denied'))
    const { url } = await callbackFor()
    host.deliver([url])
    await vi.waitFor(() => expect(navigations).toEqual(['/demo/dashboard']))
    expect(signInError()).toBeNull()
  })

  it('does nothing in a plain browser', async () => {
    await createDeepLinkCompletion().start()
    expect(server.requests).toEqual([])
  })
})
