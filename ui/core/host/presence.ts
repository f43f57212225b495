import { invoke } from './invoke'
import { listen, type Unlisten } from './listen'

// What the desktop tells the host about the person at it (screen lock, system sleep, input idle time).
export const PRESENCE_EVENT = 'presence://changed'

export interface DesktopPresence {
  screenLocked: boolean
  sleeping: boolean
  idleSeconds: number | null // null where the desktop cannot tell
}

export type PresenceCause = 'locked' | 'unlocked' | 'sleep' | 'resume'

export interface PresenceChange {
  screenLocked: boolean
  sleeping: boolean
  cause: PresenceCause
}

const CAUSES: readonly string[] = ['locked', 'unlocked', 'sleep', 'resume']

function record(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null
}

export function parsePresence(value: unknown): DesktopPresence | null {
  const v = record(value)
  if (!v || typeof v.screenLocked !== 'boolean' || typeof v.sleeping !== 'boolean') return null
  const idle = v.idleSeconds
  if (idle !== null && (typeof idle !== 'number' || !Number.isFinite(idle) || idle < 0)) return null
  return { screenLocked: v.screenLocked, sleeping: v.sleeping, idleSeconds: idle }
}

export function parsePresenceChange(value: unknown): PresenceChange | null {
  const v = record(value)
  if (!v || typeof v.screenLocked !== 'boolean' || typeof v.sleeping !== 'boolean') return null
  if (typeof v.cause !== 'string' || !CAUSES.includes(v.cause)) return null
  return { screenLocked: v.screenLocked, sleeping: v.sleeping, cause: v.cause as PresenceCause }
}

// The current state; rejects outside the host or when the host answers something unreadable.
export async function desktopPresence(): Promise<DesktopPresence> {
  const parsed = parsePresence(await invoke('plugin:presence|state'))
  if (!parsed) throw new Error('the host answered an unreadable presence state')
  return parsed
}

// Calls `handler` on every lock, unlock, sleep and resume; unreadable events are dropped.
export function onPresenceChange(handler: (change: PresenceChange) => void): Promise<Unlisten> {
  return listen(PRESENCE_EVENT, (e) => {
    const change = parsePresenceChange(e.payload)
    if (change) handler(change)
  })
}
