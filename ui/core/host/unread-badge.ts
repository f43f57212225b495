import { insideHost } from './bridge'
import { invoke } from './invoke'

export const UNREAD_BADGE_COMMAND = 'plugin:badge|set_unread_count'

let shown: number | null = null

/** The unread figure in the window title and the tray tooltip; nothing outside the desktop host. */
export async function setUnreadCount(count: number): Promise<void> {
  const n = Number.isInteger(count) && count > 0 ? count : 0
  if (!insideHost() || n === shown) return
  shown = n
  try {
    await invoke(UNREAD_BADGE_COMMAND, { count: n })
  } catch (err) {
    shown = null
    console.warn('[Host] unread badge refused:', err)
  }
}
