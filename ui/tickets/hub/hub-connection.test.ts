import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { HubConnection } from './hub-connection'
import type { HubEvent } from './model/hub-event'
import { FakeWindow } from './testing/fake-socket'

let win: FakeWindow
let events: HubEvent[]
let hub: HubConnection

beforeEach(() => {
  vi.useFakeTimers()
  vi.spyOn(console, 'info').mockImplementation(() => undefined)
  win = new FakeWindow()
  events = []
  hub = new HubConnection((e) => events.push(e), win)
})

afterEach(() => {
  hub.stop()
  vi.useRealTimers()
})

function demoRecord(w: FakeWindow) {
  const record = w.records['demo']
  if (!record) throw new Error('no demo record')
  return record
}

// Drops the current socket and returns the wait until the next one is opened, in ms.
function waitAfterDrop(): number {
  const before = win.sockets.length
  win.last.drop()
  let waited = 0
  while (win.sockets.length === before) {
    if (waited > 60_000) throw new Error('no reconnect within a minute')
    vi.advanceTimersByTime(1)
    waited += 1
  }
  return waited
}

describe('address', () => {
  it.each([
    { nick: 'demo', url: 'ws://desk.test/api/tickets/ws?token=tok%20en&organization_id=w-demo' },
    { nick: 'northwind', url: 'wss://north.test/api/tickets/ws?token=tok%20en&organization_id=w-north' },
  ])('$nick', ({ nick, url }) => {
    hub.startOrSwitch(nick)
    expect(win.last.url).toBe(url)
  })

  it.each([
    { name: 'no token', change: (w: FakeWindow) => (w.bearer = '') },
    { name: 'no workspace record', change: (w: FakeWindow) => delete w.records['demo'] },
    { name: 'no server address', change: (w: FakeWindow) => (demoRecord(w).server_url = '') },
    { name: 'no workspace id', change: (w: FakeWindow) => (demoRecord(w).id = '') },
  ])('$name: no socket and no retry', ({ change }) => {
    change(win)
    hub.startOrSwitch('demo')
    vi.advanceTimersByTime(120_000)
    expect(win.sockets).toHaveLength(0)
  })
})

describe('reconnect schedule', () => {
  it('waits 1–2 s, 2–4 s, … and 15–30 s from the fifth failure on', () => {
    for (const r of [0, 0.999]) {
      win.randomValue = r
      hub.startOrSwitch('demo')
      const waits = Array.from({ length: 8 }, () => waitAfterDrop())
      const ceilings = [2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000]
      waits.forEach((wait, i) => {
        expect(wait).toBeGreaterThanOrEqual((ceilings[i] ?? 0) / 2)
        expect(wait).toBeLessThanOrEqual(ceilings[i] ?? 0)
      })
      hub.stop()
    }
  })

  it('a successful open resets the counter', () => {
    win.randomValue = 0
    hub.startOrSwitch('demo')
    waitAfterDrop()
    waitAfterDrop()
    waitAfterDrop()
    win.last.open()
    expect(hub.isConnected()).toBe(true)
    expect(waitAfterDrop()).toBe(1000)
    expect(hub.isConnected()).toBe(false)
  })

  it('an error closes the socket and the close schedules the retry', () => {
    hub.startOrSwitch('demo')
    win.last.onerror?.(new Event('error'))
    expect(win.last.closedByClient).toBe(true)
    vi.advanceTimersByTime(2000)
    expect(win.sockets).toHaveLength(2)
  })

  it('a drop while hidden schedules nothing; becoming visible connects at once with n = 0', () => {
    win.randomValue = 0
    hub.startOrSwitch('demo')
    waitAfterDrop()
    waitAfterDrop()
    win.visible = false
    win.last.drop()
    vi.advanceTimersByTime(120_000)
    expect(win.sockets).toHaveLength(3)
    win.visible = true
    hub.wake()
    expect(win.sockets).toHaveLength(4)
    expect(waitAfterDrop()).toBe(1000)
  })

  it('offline is treated like hidden', () => {
    hub.startOrSwitch('demo')
    win.isOnline = false
    win.last.drop()
    hub.wake()
    vi.advanceTimersByTime(120_000)
    expect(win.sockets).toHaveLength(1)
    win.isOnline = true
    hub.wake()
    expect(win.sockets).toHaveLength(2)
  })

  it('waking with a live socket opens no second one', () => {
    hub.startOrSwitch('demo')
    hub.wake()
    win.last.open()
    hub.wake()
    hub.startOrSwitch('demo')
    expect(win.sockets).toHaveLength(1)
  })
})

describe('leaving and switching', () => {
  it('after stop nothing reconnects, even when the old socket closes late', () => {
    hub.startOrSwitch('demo')
    const old = win.last
    old.open()
    hub.stop()
    expect(old.closedByClient).toBe(true)
    old.drop()
    hub.wake()
    vi.advanceTimersByTime(120_000)
    expect(win.sockets).toHaveLength(1)
    expect(hub.isConnected()).toBe(false)
  })

  it('stop cancels a pending retry', () => {
    hub.startOrSwitch('demo')
    win.last.drop()
    hub.stop()
    vi.advanceTimersByTime(120_000)
    expect(win.sockets).toHaveLength(1)
  })

  it('switching closes the old socket without scheduling its reconnect', () => {
    hub.startOrSwitch('demo')
    const old = win.last
    old.open()
    hub.startOrSwitch('northwind')
    expect(old.closedByClient).toBe(true)
    vi.advanceTimersByTime(120_000)
    expect(win.sockets.map((s) => new URL(s.url).searchParams.get('organization_id'))).toEqual(['w-demo', 'w-north'])
    expect(hub.serves('northwind')).toBe(true)
  })
})

describe('frames', () => {
  it('drops frames that are not JSON objects with a type, without stopping', () => {
    hub.startOrSwitch('demo')
    win.last.open()
    for (const bad of ['not json', '[1,2]', '42', '{"data":{}}', '{"type":7}']) win.last.send(bad)
    win.last.send({ type: 'NEW_TICKET', data: { id: 't1' } })
    win.last.send({ type: 'X' })
    expect(events).toEqual([
      { type: 'NEW_TICKET', data: { id: 't1' } },
      { type: 'X', data: {} },
    ])
  })
})

describe('resume', () => {
  const event = (seq: number) => ({ type: 'TICKET_UPDATED', seq, data: { id: `t${seq}` } })

  it('sends the last sequence seen and drops replayed repeats', () => {
    hub.startOrSwitch('demo')
    expect(new URL(win.last.url).searchParams.has('last_seq')).toBe(false)
    win.last.open()
    ;[1, 2, 3].forEach((n) => win.last.send(event(n)))
    waitAfterDrop()
    expect(new URL(win.last.url).searchParams.get('last_seq')).toBe('3')
    win.last.open()
    ;[2, 3, 4, 4, 5].forEach((n) => win.last.send(event(n)))
    expect(events.map((e) => e.seq)).toEqual([1, 2, 3, 4, 5])
  })

  it('a resync is passed on and its sequence becomes the new resume point', () => {
    hub.startOrSwitch('demo')
    win.last.open()
    win.last.send(event(7))
    win.last.send({ type: 'RESYNC', seq: 40 })
    win.last.send(event(12))
    win.last.send(event(41))
    expect(events.map((e) => `${e.type}:${e.seq}`)).toEqual(['TICKET_UPDATED:7', 'RESYNC:40', 'TICKET_UPDATED:41'])
    waitAfterDrop()
    expect(new URL(win.last.url).searchParams.get('last_seq')).toBe('41')
  })

  it('keeps a resume point per workspace', () => {
    hub.startOrSwitch('demo')
    win.last.open()
    win.last.send(event(9))
    hub.startOrSwitch('northwind')
    expect(new URL(win.last.url).searchParams.has('last_seq')).toBe(false)
    hub.startOrSwitch('demo')
    expect(new URL(win.last.url).searchParams.get('last_seq')).toBe('9')
  })
})

describe('hub-connected flag', () => {
  it('is true only between open and close, and tells its listeners', () => {
    const seen: boolean[] = []
    hub.subscribeConnected(() => seen.push(hub.isConnected()))
    hub.startOrSwitch('demo')
    win.last.open()
    win.last.drop()
    vi.advanceTimersByTime(2000)
    win.last.open()
    hub.stop()
    expect(seen).toEqual([true, false, true, false])
  })
})

describe('token renewal before connecting', () => {
  function renewing() {
    let finish: (token: string) => void = () => undefined
    win.token = () => new Promise<string>((resolve) => (finish = resolve))
    return (token: string) => finish(token)
  }

  it('connects with the renewed token once it arrives', async () => {
    const finish = renewing()
    hub.startOrSwitch('demo')
    expect(win.sockets).toHaveLength(0)
    finish('fresh')
    await vi.advanceTimersByTimeAsync(0)
    expect(new URL(win.last.url).searchParams.get('token')).toBe('fresh')
  })

  it.each([
    { name: 'stopped', then: () => hub.stop(), sockets: [] },
    { name: 'switched', then: () => ((win.token = () => 'plain'), hub.startOrSwitch('northwind')), sockets: ['w-north'] },
  ])('a renewal that ends after the hub was $name opens nothing', async ({ then, sockets }) => {
    const finish = renewing()
    hub.startOrSwitch('demo')
    then()
    finish('late')
    await vi.advanceTimersByTimeAsync(0)
    expect(win.sockets.map((s) => new URL(s.url).searchParams.get('organization_id'))).toEqual(sockets)
  })
})
