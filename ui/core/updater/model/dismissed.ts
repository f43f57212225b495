// The version the user put off in this run; the per-run store forgets it when the program restarts.
export const DISMISSED_KEY = 'desk:update-dismissed'

export function readDismissedVersion(): string | null {
  try {
    return sessionStorage.getItem(DISMISSED_KEY)
  } catch {
    return null
  }
}

export function storeDismissedVersion(version: string): void {
  try {
    sessionStorage.setItem(DISMISSED_KEY, version)
  } catch {
    // A store that refuses writes only means the banner comes back after a reload.
  }
}
