import type { HubEnvironment, HubSocket } from '../hub-connection'

export class FakeSocket implements HubSocket {
  readyState = 0
  onopen: ((event: Event) => void) | null = null
  onmessage: ((event: MessageEvent) => void) | null = null
  onerror: ((event: Event) => void) | null = null
  onclose: ((event: CloseEvent) => void) | null = null
  closedByClient = false

  constructor(readonly url: string) {}

  open(): void {
    this.readyState = 1
    this.onopen?.(new Event('open'))
  }

  send(frame: unknown): void {
    this.onmessage?.(new MessageEvent('message', { data: typeof frame === 'string' ? frame : JSON.stringify(frame) }))
  }

  /** The service or the network ends it. */
  drop(code = 1006, reason = ''): void {
    this.readyState = 3
    this.onclose?.(new CloseEvent('close', { code, reason }))
  }

  close(): void {
    this.closedByClient = true
    this.drop(1000)
  }
}

export const SERVER = 'http://desk.test'

// A window whose visibility, network and stored records the test controls.
export class FakeWindow implements HubEnvironment {
  readonly sockets: FakeSocket[] = []
  visible = true
  isOnline = true
  bearer = 'tok en'
  randomValue = 0.5
  records: Record<string, { id: string; nick_name: string; name: string; server_url: string }> = {
    demo: { id: 'w-demo', nick_name: 'demo', name: 'Demo', server_url: SERVER },
    northwind: { id: 'w-north', nick_name: 'northwind', name: 'Northwind', server_url: 'https://north.test/' },
  }

  openSocket = (url: string): FakeSocket => {
    const socket = new FakeSocket(url)
    this.sockets.push(socket)
    return socket
  }
  random = (): number => this.randomValue
  pageVisible = (): boolean => this.visible
  online = (): boolean => this.isOnline
  token = (): string | Promise<string> => this.bearer
  workspace = (nickname: string) => this.records[nickname] ?? null

  get last(): FakeSocket {
    const socket = this.sockets.at(-1)
    if (!socket) throw new Error('no socket was opened')
    return socket
  }
}
