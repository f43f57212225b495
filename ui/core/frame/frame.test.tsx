import { act, fireEvent, screen, within } from '@testing-library/react'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { saveTokens, saveWorkspaceRecord, transport } from '../api'
import { onFirstOpen, onFrameLeft, onPageVisible, onWorkspaceEntry, type WorkspaceEntry } from './frame-hooks'
import { placeholderDashboardRoute, workspaceRoute } from './frame-routes'
import { PermissionGate } from './permission-gate'
import { composeAreas, type RailEntry } from './areas'
import { renderWithProviders } from '../ui/testing'

const AUTH = 'http://auth.test'
const DESK = 'http://desk.test'
const realFetch = transport.fetch
const WORKSPACES = [
  { id: 'w-demo', nick_name: 'demo', name: 'Demo Support', server_url: DESK },
  { id: 'w-north', nick_name: 'northwind', name: 'Northwind', server_url: DESK },
]

let permissionsAnswer: () => Response
let calls: string[]

const Icon = () => null
const entry = (key: string, label: string, path: string, order: number, resource?: string): RailEntry => ({
  key,
  label,
  path,
  order,
  icon: Icon,
  ...(resource ? { resource } : {}),
})
const screen_ = (path: string) => ({ path, element: <p>{path} screen</p> })

function renderFrame(path: string, served = ['tickets', 'organizations', 'reports/ticket', 'account']) {
  const { workspaceRoutes } = composeAreas([
    {
      name: 'test',
      workspaceRoutes: [
        placeholderDashboardRoute,
        ...served.map(screen_),
        {
          path: 'contacts',
          element: (
            <PermissionGate resource="contact">
              <p>Contacts screen</p>
            </PermissionGate>
          ),
        },
      ],
      rail: [
        entry('settings', 'Settings', '/account', 60),
        entry('dashboard', 'Dashboard', '/dashboard', 10),
        entry('tickets', 'Tickets', '/tickets', 20),
        entry('contacts', 'Contacts', '/contacts', 30, 'contact'),
        entry('organizations', 'Orgs', '/organizations', 40, 'contact'),
        entry('reports', 'Reports', '/reports/ticket', 50, 'report'),
      ],
    },
  ])
  const router = createMemoryRouter([workspaceRoute(workspaceRoutes), { path: '/elsewhere', element: <p>outside</p> }], { initialEntries: [path] })
  renderWithProviders(<RouterProvider router={router} />)
  return router
}

// The frame's code loads lazily. Its first import compiles the whole frame, which on a busy machine
// took longer than a test's budget; it is paid once here, so each test waits only for rendering.
beforeAll(async () => {
  await Promise.all([import('./workspace-frame'), import('./dashboard-placeholder')])
}, 120_000)

const LOAD = { timeout: 15_000 }

// Inside a waitFor: one deadline for the rail to appear and to show the expected entries.
function railLabels(): string[] {
  const rail = screen.getByRole('navigation', { name: 'Main' })
  return within(rail)
    .getAllByRole('link')
    .map((link) => link.textContent?.replace(/^\W+/u, '') ?? '')
}

beforeEach(() => {
  localStorage.clear()
  calls = []
  window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
  saveTokens('access-1', 'refresh-1')
  WORKSPACES.forEach(saveWorkspaceRecord)
  permissionsAnswer = () => Response.json({ data: { permissions: [], is_owner: true } })
  transport.fetch = async (url) => {
    calls.push(url)
    if (url.startsWith(`${DESK}/api/permissions/me`)) return permissionsAnswer()
    if (url === `${AUTH}/api/organization/app/app-1`) return Response.json({ data: WORKSPACES })
    return new Response(null, { status: 404 })
  }
})

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
})

const ALL = ['Dashboard', 'Tickets', 'Contacts', 'Orgs', 'Reports', 'Settings']
const UNGATED = ['Dashboard', 'Tickets', 'Settings']

describe('rail entries follow the current-permission set', () => {
  it.each([
    { name: 'owner with no entries', answer: () => Response.json({ data: { permissions: [], is_owner: true } }), labels: ALL },
    {
      name: 'contact read',
      answer: () => Response.json({ data: { permissions: [{ resource: 'contact', action: 'read' }] } }),
      labels: ['Dashboard', 'Tickets', 'Contacts', 'Orgs', 'Settings'],
    },
    {
      name: 'contact write only',
      answer: () => Response.json({ data: { permissions: [{ resource: 'contact', action: 'write' }] } }),
      labels: UNGATED,
    },
    {
      name: 'report read',
      answer: () => Response.json({ data: { permissions: [{ resource: 'report', action: 'read' }] } }),
      labels: [...UNGATED.slice(0, 2), 'Reports', 'Settings'],
    },
    { name: 'failed answer', answer: () => Response.json({ data: { is_owner: true } }, { status: 500 }), labels: UNGATED },
    { name: 'no data', answer: () => Response.json({ success: true }), labels: UNGATED },
  ])('$name', async ({ answer, labels }) => {
    permissionsAnswer = answer
    renderFrame('/demo/dashboard')
    await vi.waitFor(() => expect(calls.some((c) => c.includes('/api/permissions/me?organization_id=w-demo'))).toBe(true), LOAD)
    await vi.waitFor(() => expect(railLabels()).toEqual(labels), LOAD)
  })

  it('leaves out the entries whose screen no area provides', async () => {
    renderFrame('/demo/dashboard', ['tickets'])
    await vi.waitFor(() => expect(railLabels()).toEqual(['Dashboard', 'Tickets', 'Contacts']), LOAD)
  })
})

describe('permission gate', () => {
  it.each([
    { name: 'owner passes', answer: () => Response.json({ data: { permissions: [], is_owner: true } }), shown: 'Contacts screen' },
    {
      name: 'write does not grant read',
      answer: () => Response.json({ data: { permissions: [{ resource: 'contact', action: 'write' }] } }),
      shown: 'Access Denied',
    },
    { name: 'an error denies', answer: () => new Response('nope', { status: 502 }), shown: 'Access Denied' },
  ])('$name', async ({ answer, shown }) => {
    permissionsAnswer = answer
    renderFrame('/demo/contacts')
    expect(await screen.findByText(shown, {}, LOAD)).toBeTruthy()
    if (shown === 'Access Denied') expect(screen.getByText('contact:read', { selector: '.badge' })).toBeTruthy()
  })
})

describe('frame hooks', () => {
  it('run on first open, on each change of workspace, when the page is visible again and when the frame goes', async () => {
    const seen: string[] = []
    const entries: WorkspaceEntry[] = []
    const off = [
      onFirstOpen(() => seen.push('first open')),
      onWorkspaceEntry((entry) => {
        seen.push('entry')
        entries.push(entry)
      }),
      onPageVisible(() => seen.push('visible')),
      onFrameLeft(() => seen.push('left')),
    ]
    const router = renderFrame('/demo/dashboard')
    await vi.waitFor(() => expect(seen).toEqual(['first open', 'entry']), LOAD)
    await act(() => router.navigate('/demo/tickets'))
    await act(() => router.navigate('/northwind/dashboard'))
    await vi.waitFor(() => expect(seen).toEqual(['first open', 'entry', 'entry']))
    expect(entries).toEqual([
      { nickname: 'demo', previous: null },
      { nickname: 'northwind', previous: 'demo' },
    ])
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'))
    })
    expect(seen.at(-1)).toBe('visible')
    // The switcher's list is read once for the life of the frame.
    expect(calls.filter((c) => c.includes('/api/organization/app/'))).toHaveLength(1)
    await act(() => router.navigate('/elsewhere'))
    expect(seen.at(-1)).toBe('left')
    off.forEach((unregister) => unregister())
  })
})

describe('search palette in the frame', () => {
  it('toggles with Ctrl+K and Cmd+K, opens from the header button and closes on Escape', async () => {
    renderFrame('/demo/dashboard')
    const button = await screen.findByRole('button', { name: /Search…/ }, LOAD)
    expect(button.getAttribute('title')).toBe('Search (⌘K)')
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true })
    expect(screen.getByRole('dialog', { name: 'Search' })).toBeTruthy()
    fireEvent.keyDown(window, { key: 'K', metaKey: true })
    expect(screen.queryByRole('dialog', { name: 'Search' })).toBeNull()
    fireEvent.click(button)
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'Escape' })
    expect(screen.queryByRole('dialog', { name: 'Search' })).toBeNull()
  })
})

describe('workspace switcher', () => {
  it('marks the current workspace, ignores choosing it, and moves to another through its membership check', async () => {
    const router = renderFrame('/demo/tickets')
    fireEvent.click(await screen.findByRole('button', { name: 'Workspace: Demo Support' }, LOAD))
    const menu = screen.getByRole('menu')
    expect(within(menu).getByText('Organizations')).toBeTruthy()
    const rows = within(menu).getAllByRole('menuitemradio')
    expect(rows.map((r) => [r.textContent?.includes('Northwind'), r.getAttribute('aria-checked')])).toEqual([
      [false, 'true'],
      [true, 'false'],
    ])
    fireEvent.click(rows[0] as HTMLElement)
    expect(router.state.location.pathname).toBe('/demo/tickets')
    fireEvent.click(screen.getByRole('button', { name: 'Workspace: Demo Support' }))
    fireEvent.click(within(screen.getByRole('menu')).getByText('Northwind'))
    await vi.waitFor(() => expect(router.state.location.pathname).toBe('/northwind/dashboard'))
    expect(calls.filter((c) => c.includes('/api/auth/validate-user-details'))).toEqual([
      `${DESK}/api/auth/validate-user-details?organization_id=w-north`,
    ])
  })
})

describe('error page inside the frame', () => {
  it.each([
    { path: '/demo/no-such-screen', heading: 'Page not found', text: "The page you're looking for doesn't exist or was moved." },
    { path: '/demo/broken', heading: 'Something went wrong', text: 'screen exploded' },
    { path: '/demo/tickets/1/2/3/4', heading: 'Page not found', text: "The page you're looking for doesn't exist or was moved." },
  ])('$path keeps the rail and shows "$heading"', async ({ path, heading, text }) => {
    const router = createMemoryRouter(
      [
        { path: '/', element: <p>home</p> },
        workspaceRoute([{ path: 'broken', loader: () => Promise.reject(new Error('screen exploded')), element: <p>never</p> }]),
      ],
      { initialEntries: [path] },
    )
    renderWithProviders(<RouterProvider router={router} />)
    expect(await screen.findByRole('heading', { name: heading }, LOAD)).toBeTruthy()
    expect(screen.getByRole('alert').textContent).toBe(text)
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: 'Home' }))
    await vi.waitFor(() => expect(router.state.location.pathname).toBe('/'))
  })
})
