import {
  beeper,
  fillChromePlace,
  NotificationBell,
  notificationCentre,
  onFirstOpen,
  onFrameLeft,
  onPageVisible,
  onWorkspaceEntry,
  registerDevice,
  registerSignOutStep,
  requestNotificationPermission,
  startTapRouting,
  unregisterDevice,
} from '../core'
import { ticketHub } from '../tickets'

const VISIBLE_REFRESH_MS = 300

// The frame in core cannot reach the ticket hub; the composition root attaches the live parts
// (hub, notification list, bell, push) to the frame's moments and places.
export function wireLiveUpdates(): void {
  fillChromePlace('notifications-bell', NotificationBell)
  onFirstOpen(() => {
    beeper.primeOnGesture()
    void requestNotificationPermission()
    void startTapRouting()
  })
  onWorkspaceEntry(({ nickname }) => {
    if (ticketHub.serves(nickname)) return
    ticketHub.startOrSwitch(nickname)
    void registerDevice(nickname)
    void notificationCentre.load(nickname)
  })
  onPageVisible(() => {
    notificationCentre.refreshLater(VISIBLE_REFRESH_MS)
    ticketHub.wake()
  })
  onFrameLeft(() => ticketHub.stop())
  // The live state on the document, for whoever inspects the window (end-to-end tests among them).
  ticketHub.subscribeConnected(() => {
    document.documentElement.dataset['ticketHub'] = ticketHub.isConnected() ? 'open' : 'closed'
  })
  registerSignOutStep(() => {
    ticketHub.stop()
    unregisterDevice()
  })
}
