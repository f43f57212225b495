import { StrictMode } from 'react'
import { act, fireEvent, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { renderWithProviders } from '../../core/testing'
import { LoginPage } from './login-page'
import { setSignInError } from './sign-in-error'
import { installHostBridge, removeHostBridge } from '../../core'

let opened: string[]
let openFails: Error | null

function renderLogin() {
  const router = createMemoryRouter([{ path: '/login', element: <LoginPage /> }], { initialEntries: ['/login?next=/demo/tickets'] })
  renderWithProviders(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  )
}

// The digest of the verifier resolves off the fake clock; let real work finish, clock held still.
async function until(check: () => boolean): Promise<void> {
  const deadline = performance.now() + 5_000
  while (!check() && performance.now() < deadline) {
    await act(() => new Promise<void>((resolve) => setImmediate(resolve)))
  }
  expect(check()).toBe(true)
}

function heading(): string {
  return screen.queryByRole('heading')?.textContent ?? ''
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms)
  })
}

function stateOf(url: string | undefined): string {
  return new URL(url ?? 'http://x/').searchParams.get('state') ?? ''
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] })
  localStorage.clear()
  opened = []
  openFails = null
  window.__QUELT_CONFIG__ = { authUrl: 'http://auth.test' }
  installHostBridge({
    invoke: async (cmd, args) => {
      if (cmd !== 'plugin:opener|open_url') return null
      if (openFails) throw openFails
      opened.push((args as { url: string }).url)
      return null
    },
    listen: async () => () => undefined,
  })
})

afterEach(() => {
  vi.useRealTimers()
  removeHostBridge()
  delete window.__QUELT_CONFIG__
  act(() => setSignInError(null))
})

describe('sign-in page inside the desktop host', () => {
  it('opens the browser, waits, and offers to open it again after 20 s with a fresh sign-in', async () => {
    renderLogin()
    await until(() => heading() === 'Finish signing in in your browser')
    expect(opened).toHaveLength(1)
    const first = stateOf(opened[0])
    expect(JSON.parse(localStorage.getItem(`oauth:flow:${first}`) ?? '{}').next).toBe('/demo/tickets')
    await advance(19_999)
    expect(screen.queryByRole('button', { name: 'Open the browser again' })).toBeNull()
    await advance(1)
    fireEvent.click(screen.getByRole('button', { name: 'Open the browser again' }))
    await until(() => opened.length === 2)
    expect(localStorage.getItem(`oauth:flow:${first}`)).toBeNull()
    expect(localStorage.getItem(`oauth:flow:${stateOf(opened[1])}`)).not.toBeNull()
    expect(screen.queryByRole('button', { name: 'Open the browser again' })).toBeNull()
  })

  it.each([
    {
      name: 'a failed deep-link completion',
      act: () => setSignInError('Login state expired or unknown — please try again'),
      text: 'Login state expired or unknown — please try again',
    },
    {
      name: 'an opener that refuses',
      act: () => undefined,
      fail: new Error('plugin:opener|open_url not allowed'),
      text: 'plugin:opener|open_url not allowed',
    },
    { name: 'an opener failing without text', act: () => undefined, fail: new Error(''), text: 'Failed to start login' },
  ])('shows $name and starts again on "Try again"', async ({ act: cause, fail, text }) => {
    openFails = fail ?? null
    renderLogin()
    await until(() => heading() === (fail ? "Sign-in didn't finish" : 'Finish signing in in your browser'))
    act(cause)
    expect(heading()).toBe("Sign-in didn't finish")
    expect(screen.getByRole('alert').textContent).toBe(text)
    openFails = null
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }))
    await until(() => heading() === 'Finish signing in in your browser')
  })
})
