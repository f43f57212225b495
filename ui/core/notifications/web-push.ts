import { transport } from '../api'

function decodeKey(base64Url: string): Uint8Array<ArrayBuffer> {
  const base64 = base64Url.replace(/-/g, '+').replace(/_/g, '/')
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4)
  return Uint8Array.from(atob(padded), (c) => c.charCodeAt(0))
}

function sameBytes(a: ArrayBuffer | null, b: Uint8Array): boolean {
  if (!a || a.byteLength !== b.byteLength) return false
  const left = new Uint8Array(a)
  return left.every((byte, i) => byte === b[i])
}

async function serverKey(serverUrl: string, bearer: string): Promise<Uint8Array<ArrayBuffer> | null> {
  const response = await transport.fetch(`${serverUrl}/api/devices/webpush-key`, {
    headers: { Accept: 'application/json', Authorization: `Bearer ${bearer}` },
  })
  if (!response.ok) return null
  const body = (await response.json()) as { data?: { public_key?: unknown } } | null
  const key = body?.data?.public_key
  return typeof key === 'string' && key !== '' ? decodeKey(key) : null
}

async function permitted(): Promise<boolean> {
  if (Notification.permission === 'denied') return false
  if (Notification.permission === 'granted') return true
  return (await Notification.requestPermission()) === 'granted'
}

// The browser's push subscription for the server's key, as its standard JSON text.
export async function webPushToken(serverUrl: string, bearer: string): Promise<string | null> {
  if (!(await permitted())) return null
  const key = await serverKey(serverUrl, bearer).catch(() => null)
  if (!key) return null
  await navigator.serviceWorker.register('/sw.js', { scope: '/' })
  const registration = await navigator.serviceWorker.ready
  let subscription = await registration.pushManager.getSubscription()
  if (subscription && !sameBytes(subscription.options.applicationServerKey, key)) {
    await subscription.unsubscribe()
    subscription = null
  }
  subscription ??= await registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: key })
  return JSON.stringify(subscription.toJSON())
}
