import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { Beeper, type ToneOutput } from './beep'
import { NotificationCentre, type NotificationCalls } from './notification-centre'

interface Pending {
  resolve: (r: Response) => void
  reject: (e: unknown) => void
}

let sent: string[]
let pendingLists: Pending[]
let calls: NotificationCalls

function recorded(name: string) {
  return (nick: string, id?: string) => {
    sent.push([name, nick, id].filter(Boolean).join(' '))
    return Promise.resolve(new Response(null, { status: 204 }))
  }
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date('2026-03-01T12:00:00Z'))
  sent = []
  pendingLists = []
  calls = {
    list: (nick) => {
      sent.push(`list ${nick}`)
      return new Promise((resolve, reject) => pendingLists.push({ resolve, reject }))
    },
    markRead: recorded('markRead'),
    markAllRead: recorded('markAllRead'),
    clearAll: recorded('clearAll'),
    remove: recorded('remove'),
  }
})

afterEach(() => vi.useRealTimers())

function only<T>(value: T | undefined): T {
  if (value === undefined) throw new Error('nothing there')
  return value
}
const firstOf = <T>(list: readonly T[]): T => only(list[0])

function centre(beep: () => void = () => undefined) {
  return new NotificationCentre({ calls, beep, nickname: () => 'demo' })
}

const record = (id: string, read_at: string | null = null, extra: Record<string, unknown> = {}) => ({
  id,
  title: `title ${id}`,
  body: '',
  type: 'NEW_TICKET',
  created_at: '2026-03-01T11:00:00Z',
  read_at,
  ...extra,
})

async function answer(body: unknown, status = 200) {
  pendingLists.shift()?.resolve(Response.json(body, { status }))
  await vi.advanceTimersByTimeAsync(0)
}

describe('load', () => {
  it('a load while one runs joins it: one request, both callers settle', async () => {
    const c = centre()
    const first = c.load('demo')
    const second = c.load('demo')
    expect(sent).toEqual(['list demo'])
    await answer({ data: { notifications: [record('a')], unread_count: 1 } })
    await Promise.all([first, second])
    void c.load('demo')
    expect(sent).toEqual(['list demo', 'list demo'])
  })

  it.each([
    { name: 'count given', data: { notifications: [record('a'), record('b', '2026-03-01T11:30:00Z')], unread_count: 7 }, unread: 7 },
    { name: 'count absent', data: { notifications: [record('a'), record('b', '2026-03-01T11:30:00Z'), record('c')] }, unread: 2 },
    { name: 'count not a number', data: { notifications: [record('a')], unread_count: 'many' }, unread: 1 },
  ])('unread: $name', async ({ data, unread }) => {
    const c = centre()
    void c.load()
    await answer({ data })
    expect(c.snapshot().unread).toBe(unread)
    expect(c.snapshot().entries.map((e) => e.id)).toEqual(data.notifications.map((n) => n.id))
  })

  it('maps records to entries: kinds, ticket, time, read', async () => {
    const c = centre()
    void c.load()
    await answer({
      data: {
        notifications: [
          record('a', null, { type: 'SLA_BREACH', ticket_id: 't1' }),
          record('b', '2026-03-01T11:30:00Z', { type: 'SLA_NEARING', created_at: 'yesterday' }),
        ],
      },
    })
    const [a, b] = c.snapshot().entries
    expect(a).toMatchObject({
      type: 'error',
      eventType: 'SLA_BREACH',
      ticketId: 't1',
      read: false,
      local: false,
      createdAt: Date.parse('2026-03-01T11:00:00Z'),
    })
    expect(b).toMatchObject({ type: 'warning', read: true, createdAt: Date.now() })
  })

  it.each([
    { name: 'server error', settle: (p: Pending) => p.resolve(Response.json({ data: { notifications: [] } }, { status: 500 })) },
    { name: 'network failure', settle: (p: Pending) => p.reject(new TypeError('offline')) },
    { name: 'not JSON', settle: (p: Pending) => p.resolve(new Response('<html>', { status: 200 })) },
    { name: 'wrong shape', settle: (p: Pending) => p.resolve(Response.json({ data: { items: [] } })) },
  ])('$name leaves the list as it was, silently', async ({ settle }) => {
    const c = centre()
    c.addLocal('kept', '', 'info')
    const load = c.load()
    settle(only(pendingLists.shift()))
    await expect(load).resolves.toBeUndefined()
    expect(c.snapshot().entries.map((e) => e.title)).toEqual(['kept'])
    expect(c.snapshot().unread).toBe(1)
  })

  it('an answer older than a local change is not shown; the list is asked for again', async () => {
    const c = centre()
    const load = c.load()
    c.addLocal('local', '', 'info')
    c.markAllRead()
    await answer({ data: { notifications: [record('s1'), record('s2')], unread_count: 2 } })
    await load
    expect(c.snapshot().unread).toBe(0)
    expect(c.snapshot().entries.map((e) => e.title)).toEqual(['local'])
    await vi.advanceTimersByTimeAsync(1500)
    await answer({ data: { notifications: [record('s1', '2026-03-01T11:59:00Z')], unread_count: 0 } })
    expect(c.snapshot().entries.map((e) => e.id)).toEqual(['s1'])
  })

  it('an answer that arrives after the service confirmed a change is not shown either', async () => {
    const c = centre()
    let confirm: (r: Response) => void = () => undefined
    calls.markAllRead = () => new Promise((resolve) => (confirm = resolve))
    c.addLocal('local', '', 'info')
    c.markAllRead()
    const load = c.load()
    confirm(new Response(null, { status: 204 }))
    await vi.advanceTimersByTimeAsync(0)
    await answer({ data: { notifications: [record('s1')], unread_count: 1 } })
    await load
    expect(c.snapshot().unread).toBe(0)
  })

  it('a load replaces local entries once the service has them', async () => {
    const c = centre()
    c.addLocal('from a toast', '', 'info')
    void c.load()
    await answer({ data: { notifications: [record('s1')], unread_count: 1 } })
    expect(c.snapshot().entries.map((e) => e.id)).toEqual(['s1'])
  })
})

describe('refresh later', () => {
  it('restarts one shared 1500 ms timer', async () => {
    const c = centre()
    c.refreshLater()
    await vi.advanceTimersByTimeAsync(1000)
    c.refreshLater()
    await vi.advanceTimersByTimeAsync(1499)
    expect(sent).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(sent).toEqual(['list demo'])
  })

  it('a shorter delay replaces a pending longer one', async () => {
    const c = centre()
    c.refreshLater()
    c.refreshLater(300)
    await vi.advanceTimersByTimeAsync(300)
    expect(sent).toEqual(['list demo'])
    await vi.advanceTimersByTimeAsync(5000)
    expect(sent).toEqual(['list demo'])
  })
})

describe('read, clear, remove', () => {
  async function loaded() {
    const c = centre()
    c.addLocal('local', '', 'info')
    const local = firstOf(c.snapshot().entries).id
    const load = c.load()
    await answer({ data: { notifications: [record('s1'), record('s2', '2026-03-01T11:30:00Z')], unread_count: 1 } })
    await load
    return { c, local }
  }

  it('marking a service entry read changes it at once and tells the service', async () => {
    const { c } = await loaded()
    c.markRead('s1')
    c.markRead('s1')
    c.markRead('s2')
    expect(c.snapshot().unread).toBe(0)
    expect(sent.filter((s) => s.startsWith('markRead'))).toEqual(['markRead demo s1'])
  })

  it('a local entry clicked before the next load is marked read without any request', () => {
    const c = centre()
    c.addLocal('local', '', 'info')
    c.markRead(firstOf(c.snapshot().entries).id)
    expect(firstOf(c.snapshot().entries).read).toBe(true)
    expect(c.snapshot().unread).toBe(0)
    expect(sent).toEqual([])
  })

  it('the count never goes below zero', async () => {
    const { c } = await loaded()
    c.markRead('s1')
    c.remove('s1')
    expect(c.snapshot().unread).toBe(0)
  })

  it('read all and clear all change the state first, then send', async () => {
    const { c } = await loaded()
    c.markAllRead()
    expect(c.snapshot().entries.every((e) => e.read)).toBe(true)
    expect(c.snapshot().unread).toBe(0)
    c.clearAll()
    expect(c.snapshot().entries).toEqual([])
    expect(sent.slice(-2)).toEqual(['markAllRead demo', 'clearAll demo'])
  })

  it('a failing or throwing request changes nothing back', async () => {
    const { c } = await loaded()
    calls.markAllRead = () => Promise.reject(new Error('down'))
    calls.clearAll = () => {
      throw new Error('Organization not found')
    }
    c.markAllRead()
    c.clearAll()
    await vi.advanceTimersByTimeAsync(0)
    expect(c.snapshot()).toMatchObject({ entries: [], unread: 0 })
  })
})

describe('toasts', () => {
  function fakeOutput(tones: number[]): ToneOutput {
    const param = { setValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() }
    const node = { connect: (n: unknown) => n }
    return {
      currentTime: 0,
      state: 'running',
      destination: {} as AudioNode,
      resume: () => Promise.resolve(),
      createGain: () => ({ ...node, gain: param }) as unknown as GainNode,
      createOscillator: () =>
        ({ ...node, type: '', frequency: param, start: () => tones.push(Date.now()), stop: vi.fn() }) as unknown as OscillatorNode,
    }
  }

  it('five toasts within a second: four cards, five entries, unread +5, one beep per 250 ms', async () => {
    const tones: number[] = []
    const beeper = new Beeper(() => fakeOutput(tones))
    const c = centre(() => void beeper.beep())
    for (let i = 1; i <= 5; i++) {
      c.toast(`toast ${i}`, 'body', 'info', `t${i}`)
      await vi.advanceTimersByTimeAsync(200)
    }
    expect(c.snapshot().toasts.map((t) => t.title)).toEqual(['toast 2', 'toast 3', 'toast 4', 'toast 5'])
    expect(c.snapshot().entries.map((e) => e.title)).toEqual(['toast 5', 'toast 4', 'toast 3', 'toast 2', 'toast 1'])
    expect(c.snapshot().entries.every((e) => e.local && !e.read)).toBe(true)
    expect(c.snapshot().unread).toBe(5)
    // Requests at 0, 200, 400, 600, 800 ms: those within 250 ms of the last tone are skipped.
    const start = Date.parse('2026-03-01T12:00:00Z')
    expect(tones.map((t) => t - start)).toEqual([0, 400, 800])
  })

  it('a toast goes after 5 s, a short toast after 4 s or its own duration, without entry or sound', async () => {
    const beep = vi.fn()
    const c = centre(beep)
    c.toast('long', 'b', 'warning')
    c.shortToast('short')
    c.shortToast('custom', 'error', 1000)
    expect(c.snapshot().toasts.map((t) => [t.title, t.kind])).toEqual([
      ['long', 'warning'],
      ['short', 'info'],
      ['custom', 'error'],
    ])
    await vi.advanceTimersByTimeAsync(1000)
    expect(c.snapshot().toasts.map((t) => t.title)).toEqual(['long', 'short'])
    await vi.advanceTimersByTimeAsync(3000)
    expect(c.snapshot().toasts.map((t) => t.title)).toEqual(['long'])
    await vi.advanceTimersByTimeAsync(999)
    expect(c.snapshot().toasts).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(c.snapshot().toasts).toHaveLength(0)
    expect(c.snapshot().entries.map((e) => e.title)).toEqual(['long'])
    expect(beep).toHaveBeenCalledTimes(1)
  })

  it('a toast asks for a refresh of the list', async () => {
    const c = centre()
    c.toast('t', '', 'info')
    await vi.advanceTimersByTimeAsync(1500)
    expect(sent).toEqual(['list demo'])
  })

  it('dismissing removes only that card', () => {
    const c = centre()
    c.shortToast('a')
    c.shortToast('b')
    c.dismissToast(firstOf(c.snapshot().toasts).id)
    expect(c.snapshot().toasts.map((t) => t.title)).toEqual(['b'])
  })
})

describe('beep', () => {
  it('plays nothing and throws nothing without an audio output', () => {
    expect(new Beeper(() => null).beep()).toBe(false)
    expect(
      new Beeper(() => {
        throw new Error('no audio device')
      }).beep(),
    ).toBe(false)
  })

  it('opens the output on the first press and resumes a suspended one', () => {
    const made = vi.fn()
    const resume = vi.fn(() => Promise.resolve())
    const beeper = new Beeper(() => {
      made()
      return { state: 'suspended', resume } as unknown as ToneOutput
    })
    const target = new EventTarget()
    beeper.primeOnGesture(target)
    target.dispatchEvent(new Event('pointerdown'))
    target.dispatchEvent(new Event('keydown'))
    expect(made).toHaveBeenCalledTimes(1)
    expect(resume).toHaveBeenCalledTimes(1)
  })
})
