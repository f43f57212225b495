import { notifyManager } from '@tanstack/react-query'
import { currentPath, desktopNotify, notificationCentre, socketToken, tokenClaims } from '../../core'
import { HubConnection, browserEnvironment, type HubEnvironment } from './hub-connection'
import { publishTicketHub } from './hub-channel'
import { alertFor, REFRESHING_EVENTS, type AlertKind } from './model/event-alerts'
import { RESYNC, toMessage, type HubEvent } from './model/hub-event'

/** The signed-in user's id, read from the bearer token's payload; empty when it cannot be read. */
export function signedInUserId(token: string): string {
  const claims = tokenClaims(token)
  for (const key of ['user_id', 'id', 'sub']) {
    const value = claims?.[key]
    if (typeof value === 'string' && value !== '') return value
    if (typeof value === 'number') return String(value)
  }
  return ''
}

export interface HubEffects {
  toast: (title: string, body: string, kind: AlertKind, ticketId?: string) => void
  addEntry: (title: string, body: string, kind: AlertKind, ticketId?: string) => void
  desktop: (title: string, body: string, ticketId: string | undefined, options: { force?: boolean; tag?: string }) => void
  refreshList: () => void
  token: () => string
  path: () => string
  now: () => number
}

export const windowEffects: HubEffects = {
  toast: (title, body, kind, ticketId) => notificationCentre.toast(title, body, kind, ticketId),
  addEntry: (title, body, kind, ticketId) => notificationCentre.addLocal(title, body, kind, ticketId),
  desktop: (title, body, ticketId, options) => void desktopNotify(title, body, ticketId, options),
  refreshList: () => notificationCentre.refreshLater(),
  token: socketToken,
  path: currentPath,
  now: () => Date.now(),
}

export function handleHubEvent(event: HubEvent, effects: HubEffects = windowEffects): void {
  handleHubEvents([event], effects)
}

/**
 * Events that arrived together, in order. Every screen hears each one, but the person is alerted
 * once: the newest alert of the batch becomes the card and the desktop notification, the others
 * only entries under the bell, so a burst never stacks up cards and notifications.
 */
export function handleHubEvents(events: readonly HubEvent[], effects: HubEffects = windowEffects): void {
  const userId = signedInUserId(effects.token())
  const raised: NonNullable<ReturnType<typeof alertFor>>[] = []
  let refresh = false
  for (const event of events) {
    const message = toMessage(event, userId)
    publishTicketHub(message)
    const alert = alertFor(message, { userId, path: effects.path(), now: effects.now() })
    if (alert) raised.push(alert)
    // After a resync the list may also lack what was missed.
    if (REFRESHING_EVENTS.has(event.type) || event.type === RESYNC) refresh = true
  }
  const last = raised.length - 1
  raised.forEach((alert, i) => {
    if (alert.card && i === last) effects.toast(alert.title, alert.body, alert.kind, alert.ticketId)
    else effects.addEntry(alert.title, alert.body, alert.kind, alert.ticketId)
  })
  const newest = raised[last]
  if (newest) {
    effects.desktop(newest.title, newest.body, newest.ticketId, {
      force: raised.some((a) => a.desktop === 'always'),
      ...(newest.tag ? { tag: newest.tag } : {}),
    })
  }
  if (refresh) effects.refreshList()
}

const FRAME_MS = 16

/** Collects items and hands them over together after `delay` ms: one task per batch, one render. */
export function batched<T>(handle: (items: T[]) => void, delay = FRAME_MS): (item: T) => void {
  let pending: T[] = []
  let timer: ReturnType<typeof setTimeout> | null = null
  return (item) => {
    pending.push(item)
    if (timer !== null) return
    // A timer, not an animation frame: a hidden window still notifies.
    timer = setTimeout(() => {
      timer = null
      const items = pending
      pending = []
      notifyManager.batch(() => handle(items))
    }, delay)
  }
}

export function createTicketHub(env: HubEnvironment = browserEnvironment, effects: HubEffects = windowEffects): HubConnection {
  return new HubConnection(
    batched<HubEvent>((events) => handleHubEvents(events, effects)),
    env,
  )
}

/** The window's one hub. */
export const ticketHub = createTicketHub()
