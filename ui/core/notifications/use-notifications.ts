import { useSyncExternalStore } from 'react'
import { notificationCentre, type NotificationState } from './notification-centre'

export function useNotifications(): NotificationState {
  return useSyncExternalStore(notificationCentre.subscribe, notificationCentre.snapshot, notificationCentre.snapshot)
}
