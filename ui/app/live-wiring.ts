import {
  applyLiveEvent,
  beeper,
  checkReachability,
  currentWorkspaceNickname,
  fillChromePlace,
  NotificationBell,
  notificationCentre,
  onFirstOpen,
  onFrameLeft,
  onPageVisible,
  onServiceBack,
  onWorkspaceEntry,
  refetchMounted,
  registerDevice,
  registerSignOutStep,
  reportUnreachable,
  setReachabilityProbe,
  transport,
  workspaceRecord,
  requestNotificationPermission,
  startTapRouting,
  unregisterDevice,
} from '../core'
import { wireAvailability } from '../admin'
import { reconnectConversations, subscribeTicketHub, ticketHub } from '../tickets'

const VISIBLE_REFRESH_MS = 300

// Any answer at all, even an error status, means the service is there.
async function probeService(nickname: string): Promise<boolean> {
  const serverUrl = workspaceRecord(nickname)?.server_url
  if (!serverUrl) return true
  try {
    await transport.fetch(`${serverUrl}/api/health`, { cache: 'no-store' })
    return true
  } catch {
    return false
  }
}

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
    setReachabilityProbe(() => probeService(nickname))
    if (ticketHub.serves(nickname)) return
    ticketHub.startOrSwitch(nickname)
    void registerDevice(nickname)
    void notificationCentre.load(nickname)
  })
  onPageVisible(() => {
    notificationCentre.refreshLater(VISIBLE_REFRESH_MS)
    ticketHub.wake()
  })
  onFrameLeft(() => {
    ticketHub.stop()
    setReachabilityProbe(null)
  })
  // Back after an outage: every screen on show fetches again and the hub reconnects at once.
  onServiceBack(() => {
    void refetchMounted()
    ticketHub.wake()
  })
  window.addEventListener('offline', () => reportUnreachable())
  window.addEventListener('online', () => checkReachability())
  // Hub events patch or invalidate the cached answers of the workspace the hub serves.
  subscribeTicketHub((message) => {
    const nickname = currentWorkspaceNickname()
    if (nickname && ticketHub.serves(nickname)) applyLiveEvent(nickname, message)
  })
  let wasConnected = false
  let connects = 0
  let lastServed: string | null = null
  ticketHub.subscribeConnected(() => {
    const connected = ticketHub.isConnected()
    // The live state on the document, for whoever inspects the window (end-to-end tests among them).
    document.documentElement.dataset['ticketHub'] = connected ? 'open' : 'closed'
    if (connected && !wasConnected) {
      connects += 1
      document.documentElement.dataset['ticketHubConnects'] = String(connects)
      // Back after a drop in the same workspace: whatever is on screen may have changed meanwhile.
      const nickname = currentWorkspaceNickname()
      if (nickname && nickname === lastServed) void refetchMounted()
      lastServed = nickname
    }
    // A dropped socket is the quickest sign that the service went away.
    if (!connected && wasConnected) checkReachability()
    wasConnected = connected
  })
  registerSignOutStep(() => {
    ticketHub.stop()
    unregisterDevice()
  })
  // After sleep or a lock, sockets that look open may be dead: reopen them (each resyncs).
  wireAvailability(() => {
    ticketHub.reconnect()
    reconnectConversations()
  })
}
