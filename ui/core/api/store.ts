// The web view's persistent key-value store. A store that refuses access (private mode, quota)
// behaves as empty rather than breaking every request.
export const ACCESS_TOKEN_KEY = 'access_token'
export const REFRESH_TOKEN_KEY = 'refresh_token'
export const WORKSPACE_TOKEN_KEY = 'app_access_token'
export const USER_KEY = 'user'

export function workspaceRecordKey(nickname: string): string {
  return `${nickname}_organization`
}

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

export function readKey(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null
  } catch {
    return null
  }
}

export function writeKey(key: string, value: string): void {
  try {
    storage()?.setItem(key, value)
  } catch {
    // A full or locked store keeps the previous value; callers still hold the new one.
  }
}

export function removeKey(key: string): void {
  try {
    storage()?.removeItem(key)
  } catch {
    // Nothing to remove from a store we cannot reach.
  }
}

// A stored JSON object, or null for anything else (absent, unparsable, an array, a scalar).
export function parseRecord<T extends object>(text: string | null): T | null {
  if (!text) return null
  try {
    const value: unknown = JSON.parse(text)
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as T) : null
  } catch {
    return null
  }
}
