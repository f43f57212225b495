import { hostBridge } from './bridge'

export class HostUnavailableError extends Error {
  constructor(cmd: string) {
    super(`${cmd} needs the desktop host`)
    this.name = 'HostUnavailableError'
  }
}

// Rejections always carry an Error, whatever the host handed back.
export async function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  const bridge = hostBridge()
  if (!bridge) throw new HostUnavailableError(cmd)
  try {
    return (await bridge.invoke(cmd, args)) as T
  } catch (err) {
    throw err instanceof Error ? err : new Error(String(err))
  }
}
