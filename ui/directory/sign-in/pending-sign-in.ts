export const FLOW_PREFIX = 'oauth:flow:'
export const PENDING_LIFETIME_MS = 600_000

export interface PendingSignIn {
  verifier: string
  next: string | null
  createdAt: number
}

// Inside the host the record must survive the trip through the system browser, so it lives in
// the persistent store; a plain browser keeps it to the tab that started.
export function flowStore(hosted: boolean): Storage {
  return hosted ? localStorage : sessionStorage
}

function parse(text: string | null): Partial<PendingSignIn> | null {
  if (!text) return null
  try {
    const value: unknown = JSON.parse(text)
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Partial<PendingSignIn>) : null
  } catch {
    return null
  }
}

function isStale(text: string | null, now: number): boolean {
  const record = parse(text)
  return !record || typeof record.createdAt !== 'number' || now - record.createdAt > PENDING_LIFETIME_MS
}

// Inside the host only one sign-in can be pending, so every earlier record goes.
export function purgePending(store: Storage, hosted: boolean, now: number): void {
  const keys: string[] = []
  for (let i = 0; i < store.length; i += 1) {
    const key = store.key(i)
    if (key?.startsWith(FLOW_PREFIX)) keys.push(key)
  }
  for (const key of keys) if (hosted || isStale(store.getItem(key), now)) store.removeItem(key)
}

export function savePending(store: Storage, state: string, record: PendingSignIn): void {
  store.setItem(FLOW_PREFIX + state, JSON.stringify(record))
}

// A record is used at most once: it is removed as it is read.
export function takePending(store: Storage, state: string): Partial<PendingSignIn> | null {
  const key = FLOW_PREFIX + state
  const text = store.getItem(key)
  store.removeItem(key)
  return parse(text)
}

export function isExpired(record: Partial<PendingSignIn>, now: number): boolean {
  return typeof record.createdAt !== 'number' || now - record.createdAt > PENDING_LIFETIME_MS
}
