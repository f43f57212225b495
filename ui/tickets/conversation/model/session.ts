// One open conversation: its history, its chat socket with the reconnect schedule, and the outbox
// that makes a send survive a drop (delivered once, by its client id). Framework-free, so the
// rules are tested without a screen.
import type { ChatMessage } from '../../model/chat'
import { reconnectDelay } from '../../hub/model/reconnect-delay'
import type { OutboxEntry } from './drafts'

export const PAGE_SIZE = 50

export interface ReadPosition {
  user_id: string
  user_name?: string
  user_email?: string
  last_read_at: string
}

export interface HistoryPage {
  items: ChatMessage[]
  total: number
  reads?: ReadPosition[]
}

export interface SocketLike {
  readyState: number
  onopen: ((event: Event) => void) | null
  onmessage: ((event: MessageEvent) => void) | null
  onerror: ((event: Event) => void) | null
  onclose: ((event: CloseEvent) => void) | null
  send(data: string): void
  close(): void
}

/** The service closes a socket whose member left the workspace: nothing to reconnect to. */
export const CLOSE_MEMBERSHIP_ENDED = 4003

export interface SessionEnv {
  /** May wait for a renewed token (a socket closed at its token's expiry comes back with a new one). */
  socketUrl(): string | null | Promise<string | null>
  openSocket(url: string): SocketLike
  /** Newest first, as the service answers: the newest page, or the page before `beforeSeq`; null when
   *  the request failed. */
  fetchPage(beforeSeq?: number): Promise<HistoryPage | null>
  loadOutbox(): OutboxEntry[]
  saveOutbox(entries: OutboxEntry[]): void
  newClientId(): string
  setTimer(fn: () => void, ms: number): unknown
  clearTimer(handle: unknown): void
  random(): number
  log(...args: unknown[]): void
  /** The service refused one of our sends; its text is handed back. */
  onRefusal(message: string, content: string): void
}

export interface SessionState {
  messages: ChatMessage[]
  total: number
  page: number
  hasMore: boolean
  loading: boolean
  loadingOlder: boolean
  connected: boolean
  /** The member left the workspace: the conversation stays as it is, no reconnect. */
  ended: boolean
  outbox: OutboxEntry[]
  reads: ReadPosition[]
}

type Frame = ChatMessage & { seq?: number; client_id?: string | null; deleted?: boolean; error?: { code: string; message: string } }

const bySeq = (a: Frame, b: Frame) => (a.seq ?? 0) - (b.seq ?? 0)

// Every started, not yet stopped conversation of this window.
const running = new Set<ConversationSession>()

/** After the machine slept, a socket that looks open may be dead: every conversation opens a fresh one. */
export function reconnectConversations(): void {
  running.forEach((session) => session.reconnect())
}

export class ConversationSession {
  state: SessionState
  private socket: SocketLike | null = null
  private timer: unknown = null
  private attempts = 0
  private stopped = false
  private generation = 0
  private listeners = new Set<() => void>()

  constructor(private readonly env: SessionEnv) {
    this.state = {
      messages: [],
      total: 0,
      page: 1,
      hasMore: false,
      loading: true,
      loadingOlder: false,
      connected: false,
      ended: false,
      outbox: env.loadOutbox(),
      reads: [],
    }
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener)
    return () => this.listeners.delete(listener)
  }

  private set(patch: Partial<SessionState>): void {
    this.state = { ...this.state, ...patch }
    this.listeners.forEach((l) => l())
  }

  async start(): Promise<void> {
    running.add(this)
    const generation = ++this.generation
    await this.reload()
    if (generation === this.generation && !this.stopped) this.connect()
  }

  /** A fresh socket now (it reloads the history on open, so nothing missed while away is lost). */
  reconnect(): void {
    if (this.stopped) return
    if (this.timer !== null) this.env.clearTimer(this.timer)
    this.timer = null
    this.attempts = 0
    this.connect()
  }

  stop(): void {
    running.delete(this)
    this.stopped = true
    this.generation++
    if (this.timer !== null) this.env.clearTimer(this.timer)
    this.timer = null
    this.detach()
    this.set({ connected: false })
  }

  /** Page 1 again, merged with what is held: a gap (more than a page missed) starts the list over. */
  async reload(): Promise<void> {
    const generation = this.generation
    const page = await this.env.fetchPage()
    if (generation !== this.generation || this.stopped) return
    if (!page) {
      this.env.log('Failed to fetch history:')
      this.set({ loading: false })
      return
    }
    const fresh = [...page.items].reverse() as Frame[]
    const held = this.state.messages as Frame[]
    const newest = held[held.length - 1]
    const overlaps = !newest || fresh.some((m) => m.id === newest.id) || fresh.length < PAGE_SIZE
    const merged = overlaps ? mergeMessages(held, fresh) : fresh
    const total = page.total ?? fresh.length
    this.set({
      messages: merged,
      total,
      page: overlaps ? this.state.page : 1,
      hasMore: merged.length < total,
      loading: false,
      reads: page.reads ?? this.state.reads,
    })
    this.dropEchoed(fresh)
  }

  async loadOlder(): Promise<void> {
    if (!this.state.hasMore || this.state.loadingOlder) return
    const generation = this.generation
    this.set({ loadingOlder: true })
    const next = this.state.page + 1
    // Keyset: the page before the oldest held message, so messages arriving meanwhile shift nothing.
    const oldest = (this.state.messages as Frame[]).find((m) => typeof m.seq === 'number')
    const page = await this.env.fetchPage(oldest?.seq)
    if (generation !== this.generation) return
    if (!page) {
      this.env.log('Failed to load more messages:')
      this.set({ loadingOlder: false })
      return
    }
    if (page.items.length === 0) {
      this.set({ loadingOlder: false, hasMore: false })
      return
    }
    const messages = mergeMessages([...page.items].reverse() as Frame[], this.state.messages as Frame[])
    const total = page.total ?? this.state.total
    this.set({ messages, page: next, total, hasMore: messages.length < total, loadingOlder: false })
  }

  private connect(): void {
    const generation = this.generation
    const target = this.env.socketUrl()
    if (typeof target === 'string' || target === null) return this.openAt(target)
    void target.then(
      (url) => {
        if (!this.stopped && generation === this.generation) this.openAt(url)
      },
      () => {},
    )
  }

  private openAt(url: string | null): void {
    if (!url || this.stopped) return
    this.detach()
    const socket = this.env.openSocket(url)
    this.socket = socket
    const generation = this.generation
    socket.onopen = () => {
      if (this.socket !== socket) return
      this.attempts = 0
      this.env.log('Connected to chat')
      this.set({ connected: true })
      // What was sent while this socket was down is in the history; what we queued goes now.
      void this.reload().then(() => this.flush())
    }
    socket.onmessage = (event) => this.onFrame(String(event.data))
    socket.onerror = () => this.env.log('WS Error:')
    socket.onclose = (event) => {
      if (this.socket !== socket) return
      this.socket = null
      this.set({ connected: false })
      if (this.stopped || generation !== this.generation) return
      if (event.code === CLOSE_MEMBERSHIP_ENDED) {
        this.env.log('Chat closed: no longer a member of this workspace')
        this.set({ ended: true })
        return
      }
      const wait = reconnectDelay(this.attempts, this.env.random)
      this.attempts++
      this.env.log(`Chat disconnected (code ${event.code}); retry #${this.attempts} in ${Math.round(wait)}ms`)
      this.timer = this.env.setTimer(() => {
        this.timer = null
        if (!this.stopped && generation === this.generation) this.connect()
      }, wait)
    }
  }

  private detach(): void {
    const socket = this.socket
    this.socket = null
    if (!socket) return
    socket.onopen = socket.onmessage = socket.onerror = socket.onclose = null
    socket.close()
  }

  private open(): boolean {
    return this.socket !== null && this.socket.readyState === 1
  }

  /** Queues the text and sends it when the socket is open; it leaves the outbox on its echo. */
  send(content: string, viewType: 0 | 1): void {
    const entry: OutboxEntry = { client_id: this.env.newClientId(), content, view_type: viewType, queued_at: Date.now() }
    this.setOutbox([...this.state.outbox, entry])
    if (this.open()) this.transmit(entry)
  }

  private transmit(entry: OutboxEntry): void {
    const frame: Record<string, unknown> = { content: entry.content, type: 1, client_id: entry.client_id }
    if (entry.view_type === 1) frame.view_type = 1
    this.socket?.send(JSON.stringify(frame))
  }

  private flush(): void {
    if (!this.open()) return
    for (const entry of this.state.outbox) this.transmit(entry)
  }

  private setOutbox(outbox: OutboxEntry[]): void {
    this.env.saveOutbox(outbox)
    this.set({ outbox })
  }

  private dropEchoed(frames: Frame[]): void {
    const echoed = new Set(frames.map((f) => f.client_id).filter(Boolean))
    if (this.state.outbox.some((e) => echoed.has(e.client_id))) {
      this.setOutbox(this.state.outbox.filter((e) => !echoed.has(e.client_id)))
    }
  }

  onFrame(text: string): void {
    let frame: Frame
    try {
      frame = JSON.parse(text) as Frame
    } catch {
      return
    }
    if (!frame || typeof frame !== 'object') return
    if (frame.error) {
      const entry = this.state.outbox.find((e) => e.client_id === frame.client_id)
      if (entry) {
        this.setOutbox(this.state.outbox.filter((e) => e !== entry))
        this.env.onRefusal(frame.error.message, entry.content)
      }
      return
    }
    if (!frame.id) return
    if (frame.deleted) {
      this.set({ messages: this.state.messages.filter((m) => m.id !== frame.id), total: Math.max(0, this.state.total - 1) })
      return
    }
    const held = this.state.messages.some((m) => m.id === frame.id)
    this.set({
      messages: mergeMessages(this.state.messages as Frame[], [frame]),
      total: held ? this.state.total : this.state.total + 1,
    })
    this.dropEchoed([frame])
  }

  /** After an edit or delete answered ok. */
  replace(id: string, patch: Partial<ChatMessage> | null): void {
    if (patch === null) {
      this.set({ messages: this.state.messages.filter((m) => m.id !== id) })
      return
    }
    this.set({ messages: this.state.messages.map((m) => (m.id === id ? { ...m, ...patch } : m)) })
  }
}

/** Held messages with the incoming ones: by id (an incoming copy replaces the held one), in stored order. */
export function mergeMessages(held: Frame[], incoming: Frame[]): Frame[] {
  const byId = new Map<string, Frame>()
  for (const m of held) if (m.id) byId.set(m.id, m)
  for (const m of incoming) if (m.id) byId.set(m.id, { ...byId.get(m.id), ...m })
  const out = [...byId.values()]
  return out.every((m) => m.seq !== undefined) ? out.sort(bySeq) : out
}
