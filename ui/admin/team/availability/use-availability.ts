import { useSyncExternalStore } from 'react'
import type { AvailabilityState } from './availability-rules'
import { availabilityStore } from './availability-store'

export function useAvailability(): AvailabilityState {
  return useSyncExternalStore(availabilityStore.subscribe, availabilityStore.getState, availabilityStore.getState)
}
