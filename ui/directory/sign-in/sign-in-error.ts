import { useSyncExternalStore } from 'react'

// One error text for the whole interface: completions that run outside the sign-in page
// (deep links) leave their failure here for the page to show.
let current: string | null = null
const listeners = new Set<() => void>()

export function signInError(): string | null {
  return current
}

export function setSignInError(text: string | null): void {
  if (text === current) return
  current = text
  listeners.forEach((listener) => listener())
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function useSignInError(): string | null {
  return useSyncExternalStore(subscribe, signInError, signInError)
}
