// The only place that reads the host-injected global.
export interface HostEvent {
  event: string
  id: number
  payload: unknown
}

export interface HostBridge {
  invoke(cmd: string, args?: object): Promise<unknown>
  listen(event: string, handler: (e: HostEvent) => void): Promise<() => void>
}

declare global {
  interface Window {
    __QUELT__?: HostBridge
  }
}

export function hostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null
  return window.__QUELT__ ?? null
}

export function insideHost(): boolean {
  return hostBridge() !== null
}
