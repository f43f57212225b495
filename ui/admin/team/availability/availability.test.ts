import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { en } from '../i18n/en'
import { applyResponse, checkInLine, dutyDuration, endReasonLabel, INITIAL_STATE, presenceLabel, readChannelMessage } from './availability-rules'
import { createAvailabilityStore, type AvailabilityDeps, type ChannelLike } from './availability-store'

const english = (key: string) => (en as Record<string, string>)[key] ?? `missing ${key}`
const answer = (status: number, body: unknown) => new Response(JSON.stringify(body), { status })

describe('applying an availability answer', () => {
  test.each([
    ['403 marks the server as without availability', 403, { success: false }, { ...INITIAL_STATE, unsupported: true }],
    ['another failure changes nothing', 500, { success: false }, INITIAL_STATE],
    ['a success without data changes nothing', 200, { success: true }, INITIAL_STATE],
    [
      'a success takes the record, reason defaulting to manual',
      200,
      { data: { available: 1, changed_at: '2026-01-01T10:00:00Z' } },
      { ...INITIAL_STATE, available: true, reason: 'manual', changedAt: '2026-01-01T10:00:00Z', loaded: true, nickname: 'demo' },
    ],
    [
      'no change time reads as null',
      200,
      { data: { available: false, reason: 'idle' } },
      { ...INITIAL_STATE, reason: 'idle', loaded: true, nickname: 'demo' },
    ],
  ])('%s', (_, status, body, expected) => {
    expect(applyResponse(INITIAL_STATE, status, body, 'demo')).toEqual(expected)
  })
})

describe('texts', () => {
  test.each([
    [undefined, '—'],
    [0, '—'],
    [59, '<1m'],
    [60, '1m'],
    [3600, '1h'],
    [3660, '1h 1m'],
    [7322, '2h 2m'],
  ])('%s seconds on duty read "%s"', (seconds, text) => expect(dutyDuration(seconds)).toBe(text))

  test.each([
    [{ available: true, online: true }, 'Checked in', 'Gets new WhatsApp tickets', 'green'],
    [{ available: true, online: false }, 'Checked in · offline', 'Checked in, but Quelt Desk is not open', 'amber'],
    [{ available: false, online: true }, 'Away · online', 'Not checked in', 'grey'],
    [{ available: false, online: false }, 'Away', 'Not checked in', 'grey'],
    [undefined, '—', null, 'none'],
  ])('presence of %o', (entry, label, hover, tone) => {
    const p = presenceLabel(entry)
    expect([english(p.label), p.hover && english(p.hover), p.tone]).toEqual([label, hover, tone])
  })

  test.each([
    [{ available: true, reason: 'idle' }, 'On duty: you get new unassigned tickets'],
    [{ available: false, reason: 'idle' }, 'Away: inactive for 15 minutes'],
    [{ available: false, reason: 'offline' }, 'Away: Quelt Desk was closed'],
    [{ available: false, reason: 'logout' }, 'Check in when you start your duty'],
  ])('check-in line of %o', (state, text) => expect(english(checkInLine(state))).toBe(text))

  test.each([
    ['manual', 'Checked out'],
    ['idle', 'Inactive 15 min'],
    ['logout', 'Logged out'],
    ['offline', 'Closed Quelt Desk'],
    ['deactivated', 'Agent deactivated'],
    ['migrated', 'migrated'],
  ])('a session ended by %s reads "%s"', (reason, text) => {
    const label = endReasonLabel(reason)
    expect('key' in label ? english(label.key) : label.literal).toBe(text)
  })

  test.each([
    [
      { type: 'activity', at: 5 },
      { type: 'activity', at: 5 },
    ],
    [{ type: 'activity' }, { type: 'activity' }],
    [
      { type: 'state', nickname: 'demo', available: true },
      { type: 'state', nickname: 'demo', available: true },
    ],
    [{ type: 'state', nickname: 'demo' }, null],
    [{ type: 'other' }, null],
    ['junk', null],
  ])('channel message %o reads as %o', (raw, read) => expect(readChannelMessage(raw)).toEqual(read))
})

// Two windows of one program: a channel that hands each message to every other member.
function channelPair(): [ChannelLike, ChannelLike] {
  const members: { listeners: ((e: MessageEvent) => void)[] }[] = [{ listeners: [] }, { listeners: [] }]
  const make = (self: number): ChannelLike => ({
    postMessage: (data) => members.forEach((m, i) => i !== self && m.listeners.forEach((l) => l({ data } as MessageEvent))),
    addEventListener: (_, l) => members[self]?.listeners.push(l),
  })
  return [make(0), make(1)]
}

describe('the availability store', () => {
  let clock: number
  let puts: { nickname: string; body: { available: boolean; reason?: string } }[]
  let beacons: { url: string; token: string; body: string }[]
  const server = { available: false, reason: 'manual' }

  beforeEach(() => {
    vi.useFakeTimers()
    clock = Date.parse('2026-03-01T09:00:00Z')
    vi.setSystemTime(clock)
    puts = []
    beacons = []
    server.available = false
    server.reason = 'manual'
  })
  afterEach(() => vi.useRealTimers())

  const deps = (channel: ChannelLike | null = null, token: string | null = 'tok'): AvailabilityDeps => ({
    mine: async () => answer(200, { data: { ...server, changed_at: new Date(clock).toISOString() } }),
    set: async (nickname, body) => {
      puts.push({ nickname, body })
      server.available = body.available
      server.reason = body.reason ?? 'manual'
      return answer(200, { success: true, data: { ...server, changed_at: new Date(clock).toISOString() } })
    },
    now: () => clock,
    channel,
    beacon: (url, t, body) => beacons.push({ url, token: t, body }),
    token: () => token,
    serverOf: () => ({ url: 'https://desk.test', id: 'w1' }),
  })
  const advance = async (ms: number) => {
    clock += ms
    await vi.advanceTimersByTimeAsync(ms)
  }

  test('idle for 15 minutes checks out with "idle"; activity within the hour checks back in, after it not', async () => {
    server.available = true
    const store = createAvailabilityStore(deps())
    await store.load('demo')
    const target = new EventTarget()
    const stop = store.startActivityWatch(target, document)
    await advance(14 * 60_000)
    expect(puts).toEqual([])
    await advance(60_000 + 30_000)
    expect(puts.map((p) => p.body)).toEqual([{ available: false, reason: 'idle' }])
    expect(store.getState()).toMatchObject({ available: false, reason: 'idle' })

    target.dispatchEvent(new Event('pointermove'))
    await vi.advanceTimersByTimeAsync(0)
    expect(puts.at(-1)?.body).toEqual({ available: true, reason: 'manual' })

    // Idle again, then over an hour passes before anyone moves.
    await advance(15 * 60_000 + 30_000)
    expect(store.getState().reason).toBe('idle')
    await advance(61 * 60_000)
    const before = puts.length
    target.dispatchEvent(new Event('keydown'))
    await vi.advanceTimersByTimeAsync(0)
    expect(puts.length).toBe(before)
    expect(store.getState().available).toBe(false)
    stop()
  })

  test('activity in a second window keeps the first from going idle; accepted changes are mirrored', async () => {
    server.available = true
    const [a, b] = channelPair()
    const first = createAvailabilityStore(deps(a))
    const second = createAvailabilityStore(deps(b))
    await first.load('demo')
    await second.load('demo')
    const stopFirst = first.startActivityWatch(new EventTarget(), document)
    const otherTarget = new EventTarget()
    const stopSecond = second.startActivityWatch(otherTarget, document)
    for (let i = 0; i < 4; i++) {
      await advance(5 * 60_000)
      otherTarget.dispatchEvent(new Event('scroll'))
    }
    expect(puts).toEqual([])

    await second.set(false, 'manual')
    expect(first.getState()).toMatchObject({ available: false, reason: 'manual' })
    stopFirst()
    stopSecond()
  })

  test('one change at a time: a second while one runs is refused, not queued', async () => {
    const store = createAvailabilityStore(deps())
    await store.load('demo')
    const [one, two] = await Promise.all([store.set(true), store.set(false)])
    expect([one, two]).toEqual([true, false])
    expect(puts.length).toBe(1)
  })

  test('the sign-out beacon goes only when checked in, and changes the state only when a token exists', async () => {
    const away = createAvailabilityStore(deps())
    await away.load('demo')
    away.signOutBeacon()
    expect(beacons).toEqual([])

    server.available = true
    const checkedIn = createAvailabilityStore(deps())
    await checkedIn.load('demo')
    checkedIn.signOutBeacon()
    expect(beacons).toEqual([{ url: 'https://desk.test/api/me/availability', token: 'tok', body: '{"available":false,"reason":"logout"}' }])
    expect(checkedIn.getState()).toMatchObject({ available: false, loaded: false })

    const tokenless = createAvailabilityStore(deps(null, null))
    await tokenless.load('demo')
    tokenless.signOutBeacon()
    expect(beacons.length).toBe(1)
    expect(tokenless.getState()).toMatchObject({ available: true, loaded: true })
  })

  test('the desktop locking takes the agent away at once; unlocking brings back only an automatic away', async () => {
    server.available = true
    const store = createAvailabilityStore(deps())
    await store.load('demo')
    await store.desktopAway()
    expect(store.getState()).toMatchObject({ available: false, reason: 'idle' })
    await store.desktopBack()
    expect(store.getState()).toMatchObject({ available: true, reason: 'manual' })

    await store.set(false, 'manual')
    await store.desktopAway()
    await store.desktopBack()
    expect(store.getState().available).toBe(false)
    expect(puts.map((p) => p.body)).toEqual([
      { available: false, reason: 'idle' },
      { available: true, reason: 'manual' },
      { available: false, reason: 'manual' },
    ])
  })
})
