import { parseRecord, readKey, removeKey, writeKey } from '../api/store'

// The push registration of this device, kept across runs so sign-out can withdraw it.
export const PUSH_DEVICE_KEY = 'push_device'

export type DevicePlatform = 'ios' | 'android' | 'web'

export interface DeviceRecord {
  token: string
  serverUrl: string
  platform: DevicePlatform
}

export function readDeviceRecord(): DeviceRecord | null {
  const value = parseRecord<Record<string, unknown>>(readKey(PUSH_DEVICE_KEY))
  if (!value) return null
  const { token, serverUrl, platform } = value
  if (typeof token !== 'string' || typeof serverUrl !== 'string') return null
  if (platform !== 'ios' && platform !== 'android' && platform !== 'web') return null
  return { token, serverUrl, platform }
}

export function writeDeviceRecord(record: DeviceRecord): void {
  writeKey(PUSH_DEVICE_KEY, JSON.stringify(record))
}

export function takeDeviceRecord(): DeviceRecord | null {
  const record = readDeviceRecord()
  removeKey(PUSH_DEVICE_KEY)
  return record
}

export function registeredPlatform(): DevicePlatform | null {
  return readDeviceRecord()?.platform ?? null
}
