import { act, screen, waitFor } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest'
import { placeholderDashboardRoute, saveTokens, saveWorkspaceRecord, transport, workspaceRoute } from '../core'
import { FakeSocket } from '../tickets'
import { wireLiveUpdates } from './live-wiring'
import { renderWithProviders } from '../core/testing'

const AUTH = 'http://auth.test'
const DESK = 'http://desk.test'
const realFetch = transport.fetch
const WORKSPACES = [
  { id: 'w-demo', nick_name: 'demo', name: 'Demo Support', server_url: DESK },
  { id: 'w-north', nick_name: 'northwind', name: 'Northwind', server_url: DESK },
]

let sockets: FakeSocket[]
let requests: string[]

beforeAll(() => wireLiveUpdates())

beforeEach(() => {
  localStorage.clear()
  sockets = []
  requests = []
  window.__QUELT_CONFIG__ = { authUrl: AUTH, appId: 'app-1' }
  saveTokens('access-1', 'refresh-1')
  WORKSPACES.forEach(saveWorkspaceRecord)
  vi.stubGlobal(
    'WebSocket',
    vi.fn(function (url: string) {
      const socket = new FakeSocket(url)
      sockets.push(socket)
      return socket
    }),
  )
  vi.spyOn(console, 'info').mockImplementation(() => undefined)
  transport.fetch = async (url) => {
    requests.push(url)
    if (url.startsWith(`${DESK}/api/permissions/me`)) return Response.json({ data: { permissions: [], is_owner: true } })
    if (url === `${AUTH}/api/organization/app/app-1`) return Response.json({ data: WORKSPACES })
    if (url.startsWith(`${DESK}/api/notifications?`)) return Response.json({ data: { notifications: [], unread_count: 0 } })
    return new Response(null, { status: 404 })
  }
})

afterEach(() => {
  transport.fetch = realFetch
  vi.unstubAllGlobals()
  delete window.__QUELT_CONFIG__
})

const workspacesOf = () => sockets.map((s) => new URL(s.url).searchParams.get('organization_id'))
const listLoads = (id: string) => requests.filter((u) => u.startsWith(`${DESK}/api/notifications?`) && u.includes(`organization_id=${id}`))

it('the frame opens one hub per workspace, loads its notifications and closes the hub when left', async () => {
  const router = createMemoryRouter(
    [workspaceRoute([placeholderDashboardRoute, { path: 'tickets', element: <p>Tickets</p> }]), { path: '/elsewhere', element: <p>outside</p> }],
    { initialEntries: ['/demo/dashboard'] },
  )
  renderWithProviders(<RouterProvider router={router} />)
  expect(await screen.findByRole('button', { name: 'Notifications' }, { timeout: 15_000 })).toBeTruthy()
  await waitFor(() => expect(workspacesOf()).toEqual(['w-demo']))
  await waitFor(() => expect(listLoads('w-demo')).toHaveLength(1))
  expect(sockets[0]?.url).toBe(`ws://desk.test/api/tickets/ws?token=access-1&organization_id=w-demo`)
  act(() => sockets[0]?.open())

  await act(() => router.navigate('/demo/tickets'))
  expect(workspacesOf()).toEqual(['w-demo'])

  await act(() => router.navigate('/northwind/dashboard'))
  await waitFor(() => expect(workspacesOf()).toEqual(['w-demo', 'w-north']))
  expect(sockets[0]?.closedByClient).toBe(true)
  await waitFor(() => expect(listLoads('w-north')).toHaveLength(1))

  await act(() => router.navigate('/elsewhere'))
  await waitFor(() => expect(sockets[1]?.closedByClient).toBe(true))
  expect(sockets).toHaveLength(2)
})
