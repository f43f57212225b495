import { currentWorkspaceNickname, navigate } from '../api'
import { invoke, platformKind } from '../host'
import { registeredPlatform } from './device-record'

export interface DesktopNotifyOptions {
  /** Show it even while the window is in front. */
  force?: boolean
  tag?: string
}

const BROWSER_CLOSE_MS = 6000

export function pageVisible(): boolean {
  return typeof document === 'undefined' || document.visibilityState === 'visible'
}

function onPhone(): boolean {
  const kind = platformKind()
  return kind === 'iOS' || kind === 'Android'
}

async function hostGranted(): Promise<boolean> {
  try {
    return (await invoke<boolean>('plugin:notification|is_permission_granted')) === true
  } catch {
    return false
  }
}

export async function desktopNotify(title: string, body: string, ticketId?: string, options: DesktopNotifyOptions = {}): Promise<void> {
  if (pageVisible() && !options.force) return
  if (onPhone()) return
  if (platformKind() === 'Desktop') {
    if (!(await hostGranted())) return
    try {
      await invoke('plugin:notification|notify', { options: { title, body } })
    } catch (err) {
      console.warn('[notifications] desktop notification failed:', err)
    }
    return
  }
  browserNotify(title, body, ticketId, options)
}

function browserNotify(title: string, body: string, ticketId: string | undefined, options: DesktopNotifyOptions): void {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return
  // A browser registered for web push gets these from its service worker instead.
  if (!options.force && registeredPlatform() === 'web') return
  const nickname = currentWorkspaceNickname()
  try {
    const shown = new Notification(title, {
      body,
      icon: '/favicon.ico',
      tag: options.tag ?? `ticket-${ticketId ?? ''}`,
      requireInteraction: title.includes('SLA'),
    })
    shown.onclick = () => {
      window.focus()
      shown.close()
      if (nickname && ticketId) void navigate(`/${nickname}/tickets/${ticketId}`)
    }
    setTimeout(() => shown.close(), BROWSER_CLOSE_MS)
  } catch (err) {
    console.warn('[notifications] browser notification failed:', err)
  }
}

/** Asked once when the workspace frame opens. */
export async function requestNotificationPermission(): Promise<boolean> {
  if (onPhone()) return false
  if (platformKind() === 'Desktop') {
    if (await hostGranted()) return true
    try {
      return (await invoke<string>('plugin:notification|request_permission')) === 'granted'
    } catch {
      return false
    }
  }
  if (typeof Notification === 'undefined') return false
  if (Notification.permission === 'granted') return true
  if (Notification.permission === 'denied') return false
  try {
    return (await Notification.requestPermission()) === 'granted'
  } catch {
    return false
  }
}
