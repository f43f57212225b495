import { socketToken, transport, workspaceRecord, type WorkspaceRecord } from '../api'
import { invoke, platformKind } from '../host'
import { takeDeviceRecord, writeDeviceRecord, type DevicePlatform } from './device-record'
import { webPushToken } from './web-push'

const attempted = new Set<string>()

export function devicePlatform(): DevicePlatform | null {
  const kind = platformKind()
  if (kind === 'iOS') return 'ios'
  if (kind === 'Android') return 'android'
  if (kind !== 'Web' || typeof navigator === 'undefined' || typeof window === 'undefined') return null
  const capable = 'serviceWorker' in navigator && 'PushManager' in window && typeof Notification !== 'undefined'
  return capable ? 'web' : null
}

async function phonePushToken(): Promise<string | null> {
  const answer = await invoke<{ granted?: boolean }>('plugin:push|request_permission')
  if (answer?.granted !== true) return null
  const { token } = await invoke<{ token?: string }>('plugin:push|get_token')
  return typeof token === 'string' && token !== '' ? token : null
}

function bearerJson(token: string): Headers {
  return new Headers({ 'Content-Type': 'application/json', Authorization: `Bearer ${token}` })
}

async function register(platform: DevicePlatform, record: WorkspaceRecord, bearer: string): Promise<boolean> {
  const token = platform === 'web' ? await webPushToken(record.server_url, bearer) : await phonePushToken()
  if (!token) return true
  const response = await transport.fetch(`${record.server_url}/api/devices`, {
    method: 'POST',
    headers: bearerJson(bearer),
    body: JSON.stringify({ platform, token, organization_id: record.id }),
  })
  if (!response.ok) {
    console.warn(`[push] device registration refused (${response.status})`)
    return false
  }
  writeDeviceRecord({ token, serverUrl: record.server_url, platform })
  return true
}

// Called on every workspace entry; the desktop host has no push platform, so nothing happens there.
export async function registerDevice(nickname: string): Promise<void> {
  const platform = devicePlatform()
  if (!platform || attempted.has(nickname)) return
  const record = workspaceRecord(nickname)
  const bearer = socketToken()
  if (!record?.id || !record.server_url || !bearer) return
  attempted.add(nickname)
  try {
    if (!(await register(platform, record, bearer))) attempted.delete(nickname)
  } catch (err) {
    console.warn('[push] device registration skipped:', err)
    attempted.delete(nickname)
  }
}

// Part of sign-out: both requests must survive the page unloading, and their outcome is ignored.
export function unregisterDevice(): void {
  attempted.clear()
  const record = takeDeviceRecord()
  const bearer = socketToken()
  if (!record?.token || !record.serverUrl || !bearer) return
  const send = (url: string, init: RequestInit) =>
    void transport.fetch(url, { ...init, headers: bearerJson(bearer), keepalive: true }).catch(() => undefined)
  if (record.platform === 'web') {
    send(`${record.serverUrl}/api/devices/unregister`, { method: 'POST', body: JSON.stringify({ token: record.token }) })
    void navigator.serviceWorker
      ?.getRegistration()
      .then((reg) => reg?.pushManager.getSubscription())
      .then((sub) => sub?.unsubscribe())
      .catch(() => undefined)
  } else {
    send(`${record.serverUrl}/api/devices/${encodeURIComponent(record.token)}`, { method: 'DELETE' })
  }
}
