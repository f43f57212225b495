import { useSyncExternalStore } from 'react'
import { ticketHub } from './ticket-hub'

/** The hub-connected flag: screens poll while it is false. */
export function useHubConnected(): boolean {
  return useSyncExternalStore(ticketHub.subscribeConnected, ticketHub.isConnected, ticketHub.isConnected)
}

export const POLL_CONNECTED_MS = 60_000
export const POLL_DISCONNECTED_MS = 15_000

/** How often a list refreshes by itself: seldom while the hub brings every change, often while it is down. */
export function useFallbackPoll(): number {
  return useHubConnected() ? POLL_CONNECTED_MS : POLL_DISCONNECTED_MS
}
