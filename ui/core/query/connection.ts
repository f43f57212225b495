import { useSyncExternalStore } from 'react'

export interface ConnectionState {
  /** False once the service could not be reached, until it answers again. */
  reachable: boolean
  /** When the service last answered with data (ms since the epoch); null before the first answer. */
  dataAt: number | null
}

type Probe = () => Promise<boolean>

export const PROBE_INTERVAL_MS = 1_500

let state: ConnectionState = { reachable: true, dataAt: null }
const listeners = new Set<() => void>()
const backListeners = new Set<() => void>()
let probe: Probe | null = null
let timer: ReturnType<typeof setTimeout> | null = null
let probing = false

function publish(next: ConnectionState): void {
  state = next
  listeners.forEach((listener) => listener())
}

export function connectionState(): ConnectionState {
  return state
}

export function subscribeConnection(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

/** Runs when the service answers again after being unreachable (queries refetch, the hub reconnects). */
export function onServiceBack(listener: () => void): () => void {
  backListeners.add(listener)
  return () => backListeners.delete(listener)
}

/** How the frame asks whether the service answers (its health route); none outside a workspace. */
export function setReachabilityProbe(next: Probe | null): void {
  probe = next
}

export function reportAnswer(withData = false): void {
  const wasDown = !state.reachable
  if (wasDown || withData) publish({ reachable: true, dataAt: withData ? Date.now() : state.dataAt })
  if (!wasDown) return
  stopProbing()
  backListeners.forEach((listener) => listener())
}

function stopProbing(): void {
  if (timer !== null) clearTimeout(timer)
  timer = null
}

function scheduleProbe(delay: number): void {
  if (timer !== null || !probe) return
  timer = setTimeout(() => {
    timer = null
    void runProbe()
  }, delay)
}

async function runProbe(): Promise<void> {
  if (!probe || probing) return
  probing = true
  let answered = false
  try {
    answered = await probe()
  } catch {
    answered = false
  } finally {
    probing = false
  }
  if (answered) reportAnswer()
  else {
    if (state.reachable) publish({ ...state, reachable: false })
    scheduleProbe(PROBE_INTERVAL_MS)
  }
}

export function reportUnreachable(): void {
  if (state.reachable) publish({ ...state, reachable: false })
  scheduleProbe(PROBE_INTERVAL_MS)
}

/** Something suggests the service went away (the live socket dropped): ask it now. */
export function checkReachability(): void {
  void runProbe()
}

export function useConnection(): ConnectionState {
  return useSyncExternalStore(subscribeConnection, connectionState, connectionState)
}

/** For tests: back to a fresh window's state. */
export function resetConnection(): void {
  stopProbing()
  probe = null
  state = { reachable: true, dataAt: null }
}
