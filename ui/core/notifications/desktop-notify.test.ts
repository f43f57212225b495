import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { desktopNotify, requestNotificationPermission } from './desktop-notify'
import { installHostBridge, removeHostBridge } from '../host'

let invoked: { cmd: string; args: unknown }[]
let granted: boolean
let asked: string

function setVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state })
}

beforeEach(() => {
  invoked = []
  granted = true
  asked = 'granted'
  installHostBridge({
    invoke: async (cmd, args) => {
      invoked.push({ cmd, args })
      if (cmd === 'plugin:notification|is_permission_granted') return granted
      if (cmd === 'plugin:notification|request_permission') return asked
      return 1
    },
    listen: async () => () => undefined,
  })
})

afterEach(() => {
  removeHostBridge()
  setVisibility('visible')
})

const notifies = () => invoked.filter((i) => i.cmd === 'plugin:notification|notify')

describe('desktop notification in the host', () => {
  it.each([
    { visibility: 'visible', force: false, granted: true, shown: false },
    { visibility: 'visible', force: true, granted: true, shown: true },
    { visibility: 'hidden', force: false, granted: true, shown: true },
    { visibility: 'hidden', force: true, granted: false, shown: false },
  ] as const)('$visibility, force $force, granted $granted → shown $shown', async (row) => {
    setVisibility(row.visibility)
    granted = row.granted
    await desktopNotify('T-1 → Closed', 'VPN', 't1', { force: row.force, tag: 'x' })
    expect(notifies()).toEqual(row.shown ? [{ cmd: 'plugin:notification|notify', args: { options: { title: 'T-1 → Closed', body: 'VPN' } } }] : [])
  })

  it('a refused notification is neither thrown nor shown', async () => {
    setVisibility('hidden')
    installHostBridge({
      invoke: async (cmd) => {
        if (cmd === 'plugin:notification|is_permission_granted') return true
        throw new Error('the notification could not be shown: no server')
      },
      listen: async () => () => undefined,
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    await expect(desktopNotify('a', 'b')).resolves.toBeUndefined()
    expect(warn).toHaveBeenCalled()
  })
})

describe('notification permission in the host', () => {
  it.each([
    { granted: true, asked: 'denied', result: true, asks: false },
    { granted: false, asked: 'granted', result: true, asks: true },
    { granted: false, asked: 'denied', result: false, asks: true },
    { granted: false, asked: 'default', result: false, asks: true },
  ])('already $granted, answer $asked → $result', async (row) => {
    granted = row.granted
    asked = row.asked
    expect(await requestNotificationPermission()).toBe(row.result)
    expect(invoked.some((i) => i.cmd === 'plugin:notification|request_permission')).toBe(row.asks)
  })
})
