import { afterEach, describe, expect, it } from 'vitest'
import type { HostEvent } from './bridge'
import { desktopPresence, onPresenceChange, PRESENCE_EVENT, type PresenceChange } from './presence'

afterEach(() => {
  delete window.__QUELT__
})

function hostAnswering(state: unknown, events: unknown[] = []) {
  const asked: string[] = []
  window.__QUELT__ = {
    invoke: async (cmd: string) => {
      asked.push(cmd)
      return state
    },
    listen: async (event: string, handler: (e: HostEvent) => void) => {
      asked.push(`listen ${event}`)
      events.forEach((payload, id) => handler({ event, id, payload }))
      return () => undefined
    },
  }
  return asked
}

describe('desktop presence', () => {
  it.each([
    { name: 'a full state', answer: { screenLocked: true, sleeping: false, idle: true, idleSeconds: 12.5 } },
    { name: 'no idle time off X11', answer: { screenLocked: false, sleeping: true, idle: false, idleSeconds: null } },
  ])('reads $name', async ({ answer }) => {
    const asked = hostAnswering(answer)
    expect(await desktopPresence()).toEqual(answer)
    expect(asked).toEqual(['plugin:presence|state'])
  })

  it.each([
    { name: 'nothing', answer: null },
    { name: 'a text lock flag', answer: { screenLocked: 'yes', sleeping: false, idle: false, idleSeconds: 0 } },
    { name: 'no idle flag', answer: { screenLocked: false, sleeping: false, idleSeconds: 0 } },
    { name: 'a negative idle time', answer: { screenLocked: false, sleeping: false, idle: false, idleSeconds: -1 } },
    { name: 'a missing idle time', answer: { screenLocked: false, sleeping: false, idle: false } },
  ])('refuses $name', async ({ answer }) => {
    hostAnswering(answer)
    await expect(desktopPresence()).rejects.toThrow('the host answered an unreadable presence state')
  })

  it('needs the host', async () => {
    await expect(desktopPresence()).rejects.toThrow('plugin:presence|state needs the desktop host')
  })

  it('passes on readable changes and drops the rest', async () => {
    const locked = { screenLocked: true, sleeping: false, idle: false, cause: 'locked' }
    const idle = { screenLocked: false, sleeping: false, idle: true, cause: 'idle' }
    const asked = hostAnswering(null, [locked, { screenLocked: true, cause: 'locked' }, { ...locked, cause: 'x' }, idle])
    const seen: PresenceChange[] = []
    await onPresenceChange((change) => seen.push(change))
    expect(asked).toEqual([`listen ${PRESENCE_EVENT}`])
    expect(seen).toEqual([locked, idle])
  })
})
