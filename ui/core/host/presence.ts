import { invoke } from './invoke'
import { listen, type Unlisten } from './listen'

// What the desktop tells the host about the person at it (screen lock, system sleep, input idle time).
export const PRESENCE_EVENT = 'presence://changed'

export interface DesktopPresence {
  screenLocked: boolean
  sleeping: boolean
  idle: boolean // the X server's screen saver is on (its idle timeout passed)
  idleSeconds: number | null // since the last input; null where the desktop cannot tell
}

export type PresenceCause = 'locked' | 'unlocked' | 'sleep' | 'resume' | 'idle' | 'active'

export interface PresenceChange {
  screenLocked: boolean
  sleeping: boolean
  idle: boolean
  cause: PresenceCause
}

const CAUSES: readonly string[] = ['locked', 'unlocked', 'sleep', 'resume', 'idle', 'active']

function flags(v: Record<string, unknown>): { screenLocked: boolean; sleeping: boolean; idle: boolean } | null {
  const { screenLocked, sleeping, idle } = v
  if (typeof screenLocked !== 'boolean' || typeof sleeping !== 'boolean' || typeof idle !== 'boolean') return null
  return { screenLocked, sleeping, idle }
}

function record(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null
}

export function parsePresence(value: unknown): DesktopPresence | null {
  const v = record(value)
  const known = v && flags(v)
  if (!v || !known) return null
  const seconds = v.idleSeconds
  if (seconds !== null && (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds < 0)) return null
  return { ...known, idleSeconds: seconds }
}

export function parsePresenceChange(value: unknown): PresenceChange | null {
  const v = record(value)
  const known = v && flags(v)
  if (!v || !known || typeof v.cause !== 'string' || !CAUSES.includes(v.cause)) return null
  return { ...known, cause: v.cause as PresenceCause }
}

// The current state; rejects outside the host or when the host answers something unreadable.
export async function desktopPresence(): Promise<DesktopPresence> {
  const parsed = parsePresence(await invoke('plugin:presence|state'))
  if (!parsed) throw new Error('the host answered an unreadable presence state')
  return parsed
}

// Calls `handler` on every lock, unlock, sleep, resume, idle and return; unreadable events are dropped.
export function onPresenceChange(handler: (change: PresenceChange) => void): Promise<Unlisten> {
  return listen(PRESENCE_EVENT, (e) => {
    const change = parsePresenceChange(e.payload)
    if (change) handler(change)
  })
}
