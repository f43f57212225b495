import { act, fireEvent, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { saveTokens, saveWorkspaceRecord, setNavigator, transport } from '../../api'
import { notificationCentre } from '../notification-centre'
import { NotificationBell } from './notification-bell'
import { renderWithProviders } from '../../ui/testing'

const DESK = 'http://desk.test'
const realFetch = transport.fetch
let requests: string[]
let list: unknown[]
let navigated: string[]

function record(id: string, read: boolean, extra: Record<string, unknown> = {}) {
  return {
    id,
    title: `Title ${id}`,
    body: `Body ${id}`,
    type: 'NEW_TICKET',
    created_at: new Date().toISOString(),
    read_at: read ? '2026-01-01T00:00:00Z' : null,
    ...extra,
  }
}

beforeEach(() => {
  localStorage.clear()
  requests = []
  navigated = []
  saveTokens('access-1', 'refresh-1')
  saveWorkspaceRecord({ id: 'w-demo', nick_name: 'demo', name: 'Demo', server_url: DESK })
  setNavigator((path) => void navigated.push(path))
  transport.fetch = async (url, init) => {
    requests.push(`${init?.method ?? 'GET'} ${url.replace(DESK, '')}`)
    if (url.startsWith(`${DESK}/api/notifications?`)) return Response.json({ data: { notifications: list } })
    return new Response(null, { status: 204 })
  }
})

afterEach(() => {
  act(() => notificationCentre.clearAll('demo'))
  transport.fetch = realFetch
})

async function openBell() {
  fireEvent.click(screen.getByRole('button', { name: 'Notifications' }))
  return screen.findByRole('dialog', { name: 'Notifications' })
}

it('the badge caps at 9+, the list header at 99+', async () => {
  list = Array.from({ length: 120 }, (_, i) => record(`n${i}`, false))
  renderWithProviders(<NotificationBell nickname="demo" />)
  const dialog = await openBell()
  expect(await within(dialog).findByText('99+')).toBeTruthy()
  expect(screen.getByText('9+')).toBeTruthy()
})

it('opening loads the list; a row is marked read, the list closes and the ticket opens', async () => {
  list = [record('n1', false, { ticket_id: 't9' }), record('n2', true)]
  renderWithProviders(<NotificationBell nickname="demo" />)
  const dialog = await openBell()
  const row = await within(dialog).findByRole('button', { name: /Title n1/ })
  expect(within(row).getByLabelText('Unread')).toBeTruthy()
  expect(within(within(dialog).getByRole('button', { name: /Title n2/ })).queryByLabelText('Unread')).toBeNull()
  fireEvent.click(row)
  expect(screen.queryByRole('dialog')).toBeNull()
  expect(navigated).toEqual(['/demo/tickets/t9'])
  expect(requests).toContain('POST /api/notifications/n1/read')
  expect(screen.queryByText('1')).toBeNull()
})

it('an empty list says so and disables both buttons', async () => {
  list = []
  renderWithProviders(<NotificationBell nickname="demo" />)
  const dialog = await openBell()
  expect(await within(dialog).findByText("You're all caught up")).toBeTruthy()
  expect(within(dialog).getByTitle('Mark all as read').hasAttribute('disabled')).toBe(true)
  expect(within(dialog).getByTitle('Clear all notifications').hasAttribute('disabled')).toBe(true)
})

it('toast cards show at the top of the page and close without opening anything', async () => {
  list = []
  // The toast's own expiry and list refresh stay on a fake clock, inside this test.
  vi.useFakeTimers()
  renderWithProviders(<NotificationBell nickname="demo" />)
  act(() => notificationCentre.toast('New ticket T-7', 'Printer · from Cleo', 'info', 't7'))
  const card = screen.getByRole('status')
  expect(card.className).toContain('info')
  expect(within(card).getByText('Printer · from Cleo')).toBeTruthy()
  fireEvent.click(within(card).getByRole('button', { name: 'Dismiss' }))
  expect(screen.queryByRole('status')).toBeNull()
  expect(navigated).toEqual([])
  vi.useRealTimers()
})
