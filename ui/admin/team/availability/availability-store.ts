import { accessToken, belongsToAnotherWorkspace, transport, workspaceRecord, workspaceToken } from '../../../core'
import { availabilityApi } from '../../api/team-api'
import type { AvailabilityChange, AvailabilityReason } from '../../model/team'
import {
  ACTIVITY_POST_GAP_MS,
  applyResponse,
  CHANNEL_NAME,
  IDLE_CHECK_MS,
  INITIAL_STATE,
  mirrorState,
  readChannelMessage,
  shouldGoIdle,
  shouldReturnFromIdle,
  type AvailabilityState,
  type ChannelMessage,
} from './availability-rules'

export interface ChannelLike {
  postMessage(message: unknown): void
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void
  close?(): void
}

export interface AvailabilityDeps {
  mine(nickname: string): Promise<Response>
  set(nickname: string, body: AvailabilityChange): Promise<Response>
  now(): number
  channel: ChannelLike | null
  /** The PUT that survives the page going away; its answer is ignored. */
  beacon(url: string, token: string, body: string): void
  /** The token for the workspace's server: its workspace token when it is that workspace's, else the access token. */
  token(workspaceId: string | null): string | null
  serverOf(nickname: string): { url: string; id: string } | null
}

const ACTIVITY_EVENTS = ['pointerdown', 'pointermove', 'keydown', 'scroll', 'touchstart'] as const

export interface AvailabilityStore {
  getState(): AvailabilityState
  subscribe(listener: () => void): () => void
  load(nickname: string): Promise<void>
  set(available: boolean, reason?: AvailabilityReason): Promise<boolean>
  startActivityWatch(target?: EventTarget, doc?: Document): () => void
  signOutBeacon(): void
  /** The desktop reports the person gone (lock, sleep) or back (unlock, resume). */
  desktopAway(): Promise<void>
  desktopBack(): Promise<void>
}

export function createAvailabilityStore(deps: AvailabilityDeps): AvailabilityStore {
  let state: AvailabilityState = INITIAL_STATE
  let server: { url: string; id: string } | null = null
  let lastActivity = deps.now()
  let lastPosted = -Infinity
  // Whether this window itself took the agent away (idle timer or the desktop): only then does
  // the person coming back check them in again.
  let automaticAway = false
  const listeners = new Set<() => void>()

  const update = (next: AvailabilityState) => {
    if (next === state) return
    state = next
    listeners.forEach((l) => l())
  }
  const post = (message: ChannelMessage) => {
    try {
      deps.channel?.postMessage(message)
    } catch {
      // A closed channel shares nothing; the state here is still right.
    }
  }

  deps.channel?.addEventListener('message', (event) => {
    const message = readChannelMessage(event.data)
    if (!message) return
    if (message.type === 'activity') lastActivity = Math.max(lastActivity, message.at ?? deps.now())
    else update(mirrorState(state, message, new Date(deps.now()).toISOString()))
  })

  const set = async (available: boolean, reason: AvailabilityReason = 'manual'): Promise<boolean> => {
    if (!state.nickname || state.saving) return false
    const nickname = state.nickname
    update({ ...state, saving: true })
    let ok = false
    try {
      const res = await deps.set(nickname, { available, reason })
      const body: unknown = await res.json().catch(() => null)
      const success = res.ok && (body as { success?: unknown } | null)?.success !== false
      update(applyResponse(state, res.status, success ? body : null, nickname))
      ok = success
    } catch {
      ok = false
    }
    update({ ...state, saving: false })
    if (ok) {
      automaticAway = false
      post({ type: 'state', nickname, available, reason })
    }
    return ok
  }

  const activity = () => {
    const now = deps.now()
    lastActivity = now
    if (now - lastPosted > ACTIVITY_POST_GAP_MS) {
      lastPosted = now
      post({ type: 'activity', at: now })
    }
    if (shouldReturnFromIdle(state, now)) void set(true, 'manual')
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    async load(nickname) {
      server = deps.serverOf(nickname)
      try {
        const res = await deps.mine(nickname)
        const body: unknown = await res.json().catch(() => null)
        update(applyResponse(state, res.status, body, nickname))
      } catch {
        // Unreachable: the control keeps what it showed.
      }
    },
    set,
    startActivityWatch(target = globalThis, doc = globalThis.document) {
      lastActivity = deps.now()
      const onEvent = () => {
        if (doc?.visibilityState === 'hidden') return
        activity()
      }
      const onVisible = () => {
        if (doc?.visibilityState === 'visible') activity()
      }
      for (const type of ACTIVITY_EVENTS) target.addEventListener(type, onEvent, { passive: true })
      doc?.addEventListener('visibilitychange', onVisible)
      const timer = setInterval(() => {
        if (!shouldGoIdle(state, deps.now(), lastActivity)) return
        void set(false, 'idle').then((ok) => {
          if (ok) automaticAway = true
        })
      }, IDLE_CHECK_MS)
      return () => {
        for (const type of ACTIVITY_EVENTS) target.removeEventListener(type, onEvent)
        doc?.removeEventListener('visibilitychange', onVisible)
        clearInterval(timer)
      }
    },
    signOutBeacon() {
      if (!server || !state.loaded || !state.available) return
      const token = deps.token(server.id)
      if (!token) return
      deps.beacon(`${server.url}/api/me/availability`, token, JSON.stringify({ available: false, reason: 'logout' }))
      post({ type: 'state', nickname: state.nickname, available: false, reason: 'logout' })
      update({ ...state, available: false, loaded: false })
    },
    async desktopAway() {
      if (!state.loaded || !state.available) return
      if (await set(false, 'idle')) automaticAway = true
    },
    async desktopBack() {
      lastActivity = deps.now()
      if (!automaticAway || !state.loaded || state.available || state.reason !== 'idle') return
      await set(true, 'manual')
    },
  }
}

function browserChannel(): ChannelLike | null {
  return typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL_NAME) : null
}

/** The one store of the interface, on the real service, clock and channel. */
export const availabilityStore: AvailabilityStore = createAvailabilityStore({
  mine: (nickname) => availabilityApi.mine(nickname),
  set: (nickname, body) => availabilityApi.set(nickname, { body }),
  now: () => Date.now(),
  channel: browserChannel(),
  beacon(url, token, body) {
    try {
      void transport
        .fetch(url, {
          method: 'PUT',
          keepalive: true,
          headers: { Authorization: `Bearer ${token}`, Accept: 'application/json', 'Content-Type': 'application/json' },
          body,
        })
        .catch(() => undefined)
    } catch {
      // Being torn down: nothing more to do.
    }
  },
  token(workspaceId) {
    const ws = workspaceToken()
    if (ws && workspaceId && !belongsToAnotherWorkspace(ws, workspaceId)) return ws
    return accessToken()
  },
  serverOf(nickname) {
    const record = workspaceRecord(nickname)
    return record?.server_url ? { url: record.server_url, id: record.id } : null
  },
})
