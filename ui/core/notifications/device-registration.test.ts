import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { saveTokens, saveWorkspaceRecord, setNavigator, transport } from '../api'
import { readDeviceRecord } from './device-record'
import { registerDevice, unregisterDevice } from './device-registration'
import { startTapRouting } from './tap-routing'
import { installHostBridge, removeHostBridge } from '../host'

const DESK = 'http://desk.test'
const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36'
const realFetch = transport.fetch

let invoked: string[]
let requests: { method: string; url: string; body: unknown }[]
let status: number
let granted: boolean
let pendingLink: unknown
let navigated: string[]

function bridge() {
  installHostBridge({
    invoke: async (cmd) => {
      invoked.push(cmd)
      if (cmd === 'plugin:push|request_permission') return { granted }
      if (cmd === 'plugin:push|get_token') return { token: 'fcm-token-1' }
      if (cmd === 'plugin:push|take_pending_link') return { link: pendingLink }
      throw new Error('push registration is not available on this platform')
    },
    listen: async () => () => undefined,
  })
}

beforeEach(() => {
  localStorage.clear()
  invoked = []
  requests = []
  navigated = []
  status = 201
  granted = true
  pendingLink = null
  saveTokens('access-1', 'refresh-1')
  saveWorkspaceRecord({ id: 'w-demo', nick_name: 'demo', name: 'Demo', server_url: DESK })
  saveWorkspaceRecord({ id: 'w-north', nick_name: 'northwind', name: 'Northwind', server_url: DESK })
  setNavigator((path) => void navigated.push(path))
  transport.fetch = async (url, init) => {
    requests.push({ method: init?.method ?? 'GET', url, body: init?.body ? JSON.parse(String(init.body)) : undefined })
    return new Response(null, { status })
  }
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  unregisterDevice()
  requests = []
})

afterEach(() => {
  transport.fetch = realFetch
  removeHostBridge()
})

describe('on the desktop and in a plain browser', () => {
  it.each([
    { name: 'desktop host', hosted: true },
    { name: 'browser without push', hosted: false },
  ])('$name: registration and tap routing use nothing', async ({ hosted }) => {
    if (hosted) bridge()
    await registerDevice('demo')
    await startTapRouting()
    expect(invoked).toEqual([])
    expect(requests).toEqual([])
    expect(readDeviceRecord()).toBeNull()
  })
})

describe('on a phone', () => {
  beforeEach(() => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID)
    bridge()
  })

  it('registers the push token once per workspace and keeps the record', async () => {
    await registerDevice('demo')
    await registerDevice('demo')
    expect(invoked).toEqual(['plugin:push|request_permission', 'plugin:push|get_token'])
    expect(requests).toEqual([
      { method: 'POST', url: `${DESK}/api/devices`, body: { platform: 'android', token: 'fcm-token-1', organization_id: 'w-demo' } },
    ])
    expect(readDeviceRecord()).toEqual({ token: 'fcm-token-1', serverUrl: DESK, platform: 'android' })
  })

  it('a refused registration is logged and tried again on the next entry', async () => {
    status = 500
    await registerDevice('demo')
    expect(console.warn).toHaveBeenCalledWith('[push] device registration refused (500)')
    status = 201
    await registerDevice('demo')
    expect(requests).toHaveLength(2)
    expect(readDeviceRecord()?.platform).toBe('android')
  })

  it('without permission nothing is sent', async () => {
    granted = false
    await registerDevice('demo')
    expect(requests).toEqual([])
  })

  it('sign-out withdraws the registration', async () => {
    await registerDevice('demo')
    unregisterDevice()
    expect(requests.at(-1)).toMatchObject({ method: 'DELETE', url: `${DESK}/api/devices/fcm-token-1` })
    expect(readDeviceRecord()).toBeNull()
  })

  it.each([
    {
      name: 'known workspace, with notification',
      link: { ticketId: 't1', organizationId: 'w-north', notificationId: 'n1' },
      path: '/northwind/tickets/t1',
      read: true,
    },
    { name: 'unknown workspace opens in the current one', link: { ticketId: 't1', organizationId: 'w-gone' }, path: '/demo/tickets/t1', read: false },
    { name: 'no ticket does nothing', link: { organizationId: 'w-north' }, path: null, read: false },
  ])('a tapped message: $name', async ({ link, path, read }) => {
    window.history.replaceState(null, '', '/demo/dashboard')
    pendingLink = link
    await startTapRouting()
    expect(navigated).toEqual(path ? [path] : [])
    expect(requests.some((r) => r.url === `${DESK}/api/notifications/n1/read`)).toBe(read)
  })
})
