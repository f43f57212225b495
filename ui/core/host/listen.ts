import { hostBridge, type HostEvent } from './bridge'
import { HostUnavailableError } from './invoke'

export type Unlisten = () => void

export async function listen(event: string, handler: (e: HostEvent) => void): Promise<Unlisten> {
  const bridge = hostBridge()
  if (!bridge) throw new HostUnavailableError(`listen ${event}`)
  return bridge.listen(event, handler)
}
