import { useSyncExternalStore } from 'react'
import { ticketHub } from './ticket-hub'

/** The hub-connected flag: screens poll while it is false. */
export function useHubConnected(): boolean {
  return useSyncExternalStore(ticketHub.subscribeConnected, ticketHub.isConnected, ticketHub.isConnected)
}
