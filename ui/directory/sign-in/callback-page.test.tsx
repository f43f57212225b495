import { StrictMode } from 'react'
import { screen } from '@testing-library/react'
import { afterEach, describe, expect, it } from 'vitest'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { renderWithProviders } from '../../core/testing'
import { setNavigator, transport } from '../../core'
import { CallbackPage } from './callback-page'
import { startSignIn } from './start-sign-in'
import { AUTH, FakeAuthServer } from './testing/fake-auth-server'

const realFetch = transport.fetch

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
  sessionStorage.clear()
})

function renderAt(path: string) {
  // Development runs effects twice; the pending record must still be used only once.
  const router = createMemoryRouter([{ path: '/auth/callback', element: <CallbackPage /> }], { initialEntries: [path] })
  renderWithProviders(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  )
}

describe('callback page in a plain browser', () => {
  it('completes the sign-in begun in this tab', async () => {
    window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
    const server = new FakeAuthServer()
    server.install()
    const went: string[] = []
    setNavigator((path) => {
      went.push(path)
    })
    const started = await startSignIn()
    renderAt(`/auth/callback?code=${server.authorized(started.url)}&state=${started.state}`)
    expect(screen.getByRole('heading').textContent).toBe('Signing you in…')
    await screen.findByRole('heading', { name: 'Choosing your workspace…' })
    expect(went).toEqual(['/demo/dashboard'])
    expect(server.tokenPosts()).toHaveLength(1)
    expect(server.tokenPosts()[0]?.get('redirect_uri')).toBe(`${location.origin}/auth/callback`)
  })

  it('shows the failure and a way to try again', async () => {
    renderAt('/auth/callback?error=access_denied&error_description=Denied')
    expect(await screen.findByRole('heading', { name: 'Sign-in failed' })).toBeTruthy()
    expect(screen.getByRole('alert').textContent).toBe('Authorization failed: access_denied — Denied')
    expect(screen.getByRole('link', { name: 'Try again' }).getAttribute('href')).toBe('/login')
  })
})
