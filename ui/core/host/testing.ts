import type { HostBridge } from './bridge'

/** Tests play the desktop host by putting their own bridge where the host puts its one. */
export function installHostBridge(bridge: HostBridge): void {
  window.__QUELT__ = bridge
}

/** Back to a plain browser. */
export function removeHostBridge(): void {
  delete window.__QUELT__
}
