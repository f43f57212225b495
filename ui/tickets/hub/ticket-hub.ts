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
  const userId = signedInUserId(effects.token())
  const message = toMessage(event, userId)
  publishTicketHub(message)
  const raised = alertFor(message, { userId, path: effects.path(), now: effects.now() })
  if (raised) {
    if (raised.card) effects.toast(raised.title, raised.body, raised.kind, raised.ticketId)
    else effects.addEntry(raised.title, raised.body, raised.kind, raised.ticketId)
    effects.desktop(raised.title, raised.body, raised.ticketId, {
      force: raised.desktop === 'always',
      ...(raised.tag ? { tag: raised.tag } : {}),
    })
  }
  // After a resync the list may also lack what was missed.
  if (REFRESHING_EVENTS.has(event.type) || event.type === RESYNC) effects.refreshList()
}

export function createTicketHub(env: HubEnvironment = browserEnvironment, effects: HubEffects = windowEffects): HubConnection {
  return new HubConnection((event) => handleHubEvent(event, effects), env)
}

/** The window's one hub. */
export const ticketHub = createTicketHub()
