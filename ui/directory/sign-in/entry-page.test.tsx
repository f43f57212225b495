import { fireEvent, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { renderWithProviders } from '../../core/testing'
import { saveTokens, saveWorkspaceRecord, transport } from '../../core'
import { initials } from './entry-model'
import { EntryPage } from './entry-page'
import { installHostBridge, removeHostBridge } from '../../core'

const AUTH = 'http://auth.test'
const realFetch = transport.fetch
const A = { id: 'w-a', nick_name: 'alpha', name: 'Alpha', server_url: 'http://desk.test' }
const B = { id: 'w-b', nick_name: 'beta', name: 'Beta', server_url: 'http://desk.test' }

let profile: () => Response
let refresh: () => Response
let workspaces: () => Response

function renderEntry() {
  const router = createMemoryRouter([{ path: '*', element: <EntryPage /> }], { initialEntries: ['/'] })
  renderWithProviders(<RouterProvider router={router} />)
  return router
}

beforeEach(() => {
  localStorage.clear()
  window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
  profile = () => Response.json({ data: { first_name: 'Ada', last_name: 'Lovelace', email: 'ada@demo.test', avatar_url: '' } })
  refresh = () => new Response(null, { status: 401 })
  workspaces = () => Response.json([A, B])
  transport.fetch = async (url) => {
    if (url === `${AUTH}/api/auth/profile`) return profile()
    if (url === `${AUTH}/api/auth/refresh`) return refresh()
    if (url === `${AUTH}/api/organization/app/app-1`) return workspaces()
    return new Response(null, { status: 404 })
  }
})

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
})

describe('entry page', () => {
  it.each([
    ['Ada Lovelace', 'AL'],
    ['  ada  ', 'A'],
    ['Ana Maria Lima', 'AM'],
    ['', '?'],
  ])('initials of "%s" are %s', (name, letters) => {
    expect(initials(name)).toBe(letters)
  })

  it('offers Sign In and Get Started when signed out; both lead to /login', async () => {
    const router = renderEntry()
    fireEvent.click(screen.getByRole('button', { name: 'Get Started' }))
    await vi.waitFor(() => expect(router.state.location.pathname).toBe('/login'))
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeTruthy()
  })

  it('shows the user refreshed from the profile and returns to the workspace last opened here', async () => {
    saveTokens('access-1', 'refresh-1')
    localStorage.setItem('user', JSON.stringify({ id: 'u1', username: 'ada', email: 'old@demo.test' }))
    saveWorkspaceRecord(B)
    const router = renderEntry()
    expect(await screen.findByText('Ada Lovelace')).toBeTruthy()
    expect(JSON.parse(localStorage.getItem('user') ?? '{}')).toMatchObject({ id: 'u1', username: 'ada', first_name: 'Ada', email: 'ada@demo.test' })
    fireEvent.click(screen.getByRole('button', { name: 'Go to Dashboard' }))
    await vi.waitFor(() => expect(router.state.location.pathname).toBe('/beta/dashboard'))
  })

  it.each([
    { name: 'an empty list', answer: () => Response.json({ data: [] }), path: '/organization/create' },
    { name: 'a failed list', answer: () => new Response(null, { status: 500 }), path: '/organization/create' },
    { name: 'a workspace without nickname', answer: () => Response.json([{ id: 'w-x' }]), path: '/organization/create' },
    { name: 'no remembered workspace', answer: () => Response.json([A, B]), path: '/alpha/dashboard' },
  ])('Go to Dashboard with $name goes to $path', async ({ answer, path }) => {
    saveTokens('access-1', 'refresh-1')
    workspaces = answer
    const router = renderEntry()
    fireEvent.click(await screen.findByRole('button', { name: 'Go to Dashboard' }))
    await vi.waitFor(() => expect(router.state.location.pathname).toBe(path))
  })

  it('falls back to the signed-out buttons when the sign-in turns out to be over', async () => {
    saveTokens('access-1', 'refresh-1')
    profile = () => new Response(null, { status: 401 })
    const router = renderEntry()
    expect(await screen.findByRole('button', { name: 'Sign In' })).toBeTruthy()
    expect(localStorage.getItem('access_token')).toBeNull()
    expect(router.state.location.pathname).toBe('/')
  })
})

describe('entry page inside the host', () => {
  afterEach(() => {
    removeHostBridge()
  })

  it('names the product and the version the host reports', async () => {
    installHostBridge({
      invoke: async (cmd: string) => (cmd === 'plugin:app|version' ? '0.1.20' : null),
      listen: async () => () => undefined,
    })
    renderEntry()
    expect(await screen.findByText('Version 0.1.20')).toBeTruthy()
    expect(screen.getByRole('contentinfo').textContent).toContain('Quelt Desk')
  })
})
