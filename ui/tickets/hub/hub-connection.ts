import { workspaceRecord, type WorkspaceRecord } from '../../core'
import { socketTokenForConnect } from './socket-token-renewal'
import { hubUrl } from './model/hub-url'
import { parseHubFrame, RESYNC, type HubEvent } from './model/hub-event'
import { reconnectDelay } from './model/reconnect-delay'

/** The part of a WebSocket the hub uses. */
export interface HubSocket {
  readonly readyState: number
  onopen: ((event: Event) => void) | null
  onmessage: ((event: MessageEvent) => void) | null
  onerror: ((event: Event) => void) | null
  onclose: ((event: CloseEvent) => void) | null
  close(code?: number, reason?: string): void
}

const CONNECTING = 0
const OPEN = 1

export interface HubEnvironment {
  openSocket(url: string): HubSocket
  random(): number
  pageVisible(): boolean
  online(): boolean
  /** The bearer token; a promise while an expired one is being renewed. */
  token(): string | Promise<string>
  workspace(nickname: string): WorkspaceRecord | null
}

export const browserEnvironment: HubEnvironment = {
  openSocket: (url) => new WebSocket(url),
  random: Math.random,
  pageVisible: () => typeof document === 'undefined' || document.visibilityState === 'visible',
  online: () => typeof navigator === 'undefined' || navigator.onLine !== false,
  token: socketTokenForConnect,
  workspace: workspaceRecord,
}

export type HubEventHandler = (event: HubEvent) => void

// One socket per window. The newest sequence number seen per workspace survives reconnects so the
// service can replay what was missed; anything at or below it is a repeat and is dropped.
export class HubConnection {
  private socket: HubSocket | null = null
  private attempt = 0
  private timer: ReturnType<typeof setTimeout> | null = null
  private nickname: string | null = null
  private workspaceId: string | null = null
  private connected = false
  // Bumped by every connect and stop, so a token renewal that finishes late opens nothing.
  private generation = 0
  private readonly lastSeq = new Map<string, number>()
  private readonly connectedListeners = new Set<() => void>()

  constructor(
    private readonly onEvent: HubEventHandler,
    private readonly env: HubEnvironment = browserEnvironment,
  ) {}

  isConnected = (): boolean => this.connected

  subscribeConnected = (listener: () => void): (() => void) => {
    this.connectedListeners.add(listener)
    return () => this.connectedListeners.delete(listener)
  }

  /** Open or connecting for `nickname`. */
  serves(nickname: string): boolean {
    return this.nickname === nickname && this.live()
  }

  startOrSwitch(nickname: string): void {
    if (this.serves(nickname)) return
    this.attempt = 0
    this.connect(nickname)
  }

  /** The page became visible or the network came back. */
  wake(): void {
    if (!this.nickname || !this.env.pageVisible() || !this.env.online() || this.live()) return
    this.attempt = 0
    this.connect(this.nickname)
  }

  /** After sleep a socket that looks open may be dead: open a fresh one, resuming from the last seq. */
  reconnect(): void {
    if (!this.nickname) return
    this.attempt = 0
    this.connect(this.nickname)
  }

  stop(): void {
    this.generation += 1
    this.clearTimer()
    this.detach()
    this.setConnected(false)
    this.nickname = null
    this.workspaceId = null
  }

  private live(): boolean {
    const state = this.socket?.readyState
    return state === CONNECTING || state === OPEN
  }

  private connect(nickname: string): void {
    this.clearTimer()
    this.setConnected(false)
    this.detach()
    this.nickname = nickname
    const generation = ++this.generation
    const token = this.env.token()
    if (typeof token === 'string') {
      this.open(nickname, token)
      return
    }
    void token.then(
      (renewed) => {
        if (generation === this.generation) this.open(nickname, renewed)
      },
      () => undefined,
    )
  }

  private open(nickname: string, token: string): void {
    const record = this.env.workspace(nickname)
    if (!token || !record?.server_url || !record.id) return
    this.workspaceId = record.id
    const url = hubUrl(record.server_url, token, record.id, this.lastSeq.get(record.id) ?? null)
    let socket: HubSocket
    try {
      socket = this.env.openSocket(url)
    } catch (err) {
      console.warn('[TicketHub] could not open:', err)
      this.scheduleReconnect()
      return
    }
    this.socket = socket
    socket.onopen = () => {
      this.attempt = 0
      this.setConnected(true)
      console.info('[TicketHub] Connected')
    }
    socket.onmessage = (event) => this.receive(event.data)
    socket.onerror = () => socket.close()
    socket.onclose = (event) => {
      this.socket = null
      this.setConnected(false)
      const reason = event.reason ? `: ${event.reason}` : ''
      console.info(`[TicketHub] Closed (code ${event.code}${reason}), retry #${this.attempt + 1}`)
      this.scheduleReconnect()
    }
  }

  private receive(text: unknown): void {
    const event = parseHubFrame(text)
    if (!event) return
    const id = this.workspaceId
    if (id && event.seq !== undefined) {
      const seen = this.lastSeq.get(id)
      // A resync restarts the count wherever the service says; other repeats are dropped.
      if (event.type !== RESYNC && seen !== undefined && event.seq <= seen) return
      this.lastSeq.set(id, event.seq)
    }
    this.onEvent(event)
  }

  private scheduleReconnect(): void {
    if (!this.env.pageVisible() || !this.env.online() || !this.nickname) return
    this.attempt += 1
    const nickname = this.nickname
    this.timer = setTimeout(
      () => {
        this.timer = null
        this.connect(nickname)
      },
      reconnectDelay(this.attempt, this.env.random),
    )
  }

  private detach(): void {
    const old = this.socket
    this.socket = null
    if (!old) return
    old.onclose = null
    old.onopen = null
    old.onmessage = null
    old.onerror = null
    try {
      old.close()
    } catch {
      // Already gone.
    }
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer)
    this.timer = null
  }

  private setConnected(value: boolean): void {
    if (this.connected === value) return
    this.connected = value
    this.connectedListeners.forEach((listener) => listener())
  }
}
