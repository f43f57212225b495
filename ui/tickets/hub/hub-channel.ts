import type { HubMessage } from './model/hub-event'

export const HUB_CHANNEL = 'ticketHubMessage'

export type HubListener = (message: HubMessage) => void

const listeners = new Set<HubListener>()

/** Screens listen while they are shown and call the returned function when they close. */
export function subscribeTicketHub(listener: HubListener): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

// One screen failing on a message must not keep it from the others.
export function publishTicketHub(message: HubMessage): void {
  for (const listener of [...listeners]) {
    try {
      listener(message)
    } catch (err) {
      console.warn(`[TicketHub] ${HUB_CHANNEL} listener failed:`, err)
    }
  }
}
