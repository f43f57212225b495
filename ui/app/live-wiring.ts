import {
  applyLiveEvent,
  beeper,
  currentWorkspaceNickname,
  fillChromePlace,
  NotificationBell,
  notificationCentre,
  onFirstOpen,
  onFrameLeft,
  onPageVisible,
  onWorkspaceEntry,
  refetchMounted,
  registerDevice,
  registerSignOutStep,
  requestNotificationPermission,
  startTapRouting,
  unregisterDevice,
} from '../core'
import { subscribeTicketHub, ticketHub } from '../tickets'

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
  // Hub events patch or invalidate the cached answers of the workspace the hub serves.
  subscribeTicketHub((message) => {
    const nickname = currentWorkspaceNickname()
    if (nickname && ticketHub.serves(nickname)) applyLiveEvent(nickname, message)
  })
  let wasConnected = false
  let lastServed: string | null = null
  ticketHub.subscribeConnected(() => {
    const connected = ticketHub.isConnected()
    // The live state on the document, for whoever inspects the window (end-to-end tests among them).
    document.documentElement.dataset['ticketHub'] = connected ? 'open' : 'closed'
    if (connected && !wasConnected) {
      // Back after a drop in the same workspace: whatever is on screen may have changed meanwhile.
      const nickname = currentWorkspaceNickname()
      if (nickname && nickname === lastServed) void refetchMounted()
      lastServed = nickname
    }
    wasConnected = connected
  })
  registerSignOutStep(() => {
    ticketHub.stop()
    unregisterDevice()
  })
}
