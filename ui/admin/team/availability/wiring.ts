import { fillChromePlace, onFirstOpen, onPresenceChange, onWorkspaceEntry, registerSignOutStep, type PresenceChange } from '../../../core'
import { availabilityStore } from './availability-store'
import { CheckInBadge, CheckInControl } from './check-in-control'

const GONE: readonly PresenceChange['cause'][] = ['locked', 'sleep', 'idle']

// The state on the document, for whoever inspects the window (end-to-end tests among them).
function mirrorOnDocument(): void {
  const s = availabilityStore.getState()
  const root = document.documentElement.dataset
  root['availability'] = !s.loaded ? 'unknown' : s.available ? 'available' : 'away'
  root['availabilityReason'] = s.reason
}

/**
 * Availability joins the frame: loaded for each workspace entered, the activity watch for the
 * frame's lifetime, the desktop's lock and sleep, and the sign-out beacon. `onResume` is told when
 * the machine wakes or the screen unlocks, so the caller can reopen its sockets.
 */
export function wireAvailability(onResume: () => void = () => undefined): void {
  fillChromePlace('check-in', CheckInControl)
  fillChromePlace('check-in-badge', CheckInBadge)
  availabilityStore.subscribe(mirrorOnDocument)
  let current = ''
  onWorkspaceEntry(({ nickname }) => {
    if (!nickname || nickname === current) return
    current = nickname
    return availabilityStore.load(nickname)
  })
  onFirstOpen(() => {
    availabilityStore.startActivityWatch()
    void onPresenceChange((change) => {
      if (GONE.includes(change.cause)) void availabilityStore.desktopAway()
      else void availabilityStore.desktopBack()
      if (change.cause === 'resume' || change.cause === 'unlocked') onResume()
    }).catch(() => undefined)
  })
  registerSignOutStep(() => {
    availabilityStore.signOutBeacon()
    current = ''
  })
}
