import { useSyncExternalStore } from 'react'
import { tokenClaims } from './jwt'
import { parseRecord, readKey, removeKey, USER_KEY, writeKey } from './store'
import { accessToken } from './tokens'

export interface UserRecord {
  id: string
  first_name: string
  last_name: string
  username: string
  name: string
  email: string
  avatar_url: string
  [k: string]: unknown
}

type Listener = () => void
const listeners = new Set<Listener>()

let cachedText: string | null = null
let cached: UserRecord | null = null

// Reads through the store so a sign-out or another tab's sign-in is seen at once.
export function currentUser(): UserRecord | null {
  const text = readKey(USER_KEY)
  if (text !== cachedText) {
    cachedText = text
    cached = parseRecord<UserRecord>(text)
  }
  return cached
}

export function setCurrentUser(user: UserRecord | null): void {
  if (user) writeKey(USER_KEY, JSON.stringify(user))
  else removeKey(USER_KEY)
  listeners.forEach((listener) => listener())
}

export function subscribeUser(listener: Listener): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

if (typeof window !== 'undefined') {
  window.addEventListener('storage', (event) => {
    if (event.key === USER_KEY || event.key === null) listeners.forEach((listener) => listener())
  })
}

export function useCurrentUser(): UserRecord | null {
  return useSyncExternalStore(subscribeUser, currentUser, () => null)
}

// Without a stored user record the access token's claims stand in, field for field.
export function userOrClaims(): Partial<UserRecord> | null {
  return currentUser() ?? (tokenClaims(accessToken()) as Partial<UserRecord> | null)
}
