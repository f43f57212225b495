import { currentWorkspaceNickname, notificationsApi } from '../api'
import { beeper } from './beep'
import { freshId } from './model/fresh-id'
import { parseListAnswer, type DisplayKind, type NotificationEntry } from './model/entry'

export const TOAST_LIMIT = 4
export const TOAST_MS = 5000
export const SHORT_TOAST_MS = 4000
export const REFRESH_DELAY_MS = 1500

export interface Toast {
  id: string
  title: string
  body: string
  kind: DisplayKind
  ticketId?: string
}

export interface NotificationState {
  entries: readonly NotificationEntry[]
  unread: number
  toasts: readonly Toast[]
}

/** The service calls the centre makes; each takes the workspace nickname first. */
export interface NotificationCalls {
  list(nickname: string): Promise<Response>
  markRead(nickname: string, id: string): Promise<Response>
  markAllRead(nickname: string): Promise<Response>
  clearAll(nickname: string): Promise<Response>
  remove(nickname: string, id: string): Promise<Response>
}

export const serviceCalls: NotificationCalls = {
  list: (nick) => notificationsApi.list(nick, { page: 1, limit: 50 }),
  markRead: (nick, id) => notificationsApi.markRead(nick, { notification_id: id }),
  markAllRead: (nick) => notificationsApi.markAllRead(nick),
  clearAll: (nick) => notificationsApi.clearAll(nick),
  remove: (nick, id) => notificationsApi.remove(nick, { notification_id: id }),
}

export interface CentreOptions {
  calls?: NotificationCalls
  beep?: () => void
  now?: () => number
  nickname?: () => string | null
}

export class NotificationCentre {
  private state: NotificationState = { entries: [], unread: 0, toasts: [] }
  private readonly listeners = new Set<() => void>()
  private readonly loading = new Map<string, Promise<void>>()
  // Read/clear/remove changes count up when made and again when the service has answered them: a
  // list answer that arrives across either moment may predate the change and is not shown.
  private changes = 0
  private refreshTimer: ReturnType<typeof setTimeout> | null = null
  private readonly calls: NotificationCalls
  private readonly playBeep: () => void
  private readonly now: () => number
  private readonly currentNickname: () => string | null

  constructor(options: CentreOptions = {}) {
    this.calls = options.calls ?? serviceCalls
    this.playBeep = options.beep ?? (() => void beeper.beep())
    this.now = options.now ?? (() => Date.now())
    this.currentNickname = options.nickname ?? currentWorkspaceNickname
  }

  snapshot = (): NotificationState => this.state

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener)
    return () => this.listeners.delete(listener)
  }

  private update(next: Partial<NotificationState>): void {
    this.state = { ...this.state, ...next }
    this.listeners.forEach((listener) => listener())
  }

  // Fire and forget: the local state has already changed and a later Load settles the truth.
  private sendChange(send: () => Promise<unknown>): void {
    this.changes += 1
    const settled = () => {
      this.changes += 1
    }
    try {
      void send().then(settled, settled)
    } catch {
      // An operation that throws before sending (no workspace record) changes nothing on the service.
      settled()
    }
  }

  private nick(given?: string): string {
    return given || this.currentNickname() || ''
  }

  /** One load at a time per workspace: a call for the same one joins it. Failures leave the state as it was. */
  load(nickname?: string): Promise<void> {
    const name = this.nick(nickname)
    const pending = this.loading.get(name)
    if (pending) return pending
    const started = this.fetchList(name).finally(() => this.loading.delete(name))
    this.loading.set(name, started)
    return started
  }

  private async fetchList(nickname: string): Promise<void> {
    const changesBefore = this.changes
    try {
      const response = await this.calls.list(nickname)
      if (!response.ok) return
      const answer = parseListAnswer(await response.json(), this.now())
      // A list that answers after the user moved to another workspace belongs to that one.
      const current = this.currentNickname()
      if (!answer || (current && current !== nickname)) return
      // The service may not have seen the user's change yet when it answered: ask again later.
      if (this.changes !== changesBefore) this.refreshLater()
      else this.update({ entries: answer.entries, unread: answer.unread })
    } catch {
      // Silent by design: the bell keeps what it showed.
    }
  }

  refreshLater(delay = REFRESH_DELAY_MS): void {
    if (this.refreshTimer !== null) clearTimeout(this.refreshTimer)
    this.refreshTimer = setTimeout(() => {
      this.refreshTimer = null
      void this.load()
    }, delay)
  }

  addLocal(title: string, body: string, kind: DisplayKind, ticketId?: string): void {
    const entry: NotificationEntry = {
      id: freshId(),
      title,
      body,
      type: kind,
      eventType: '',
      ...(ticketId ? { ticketId } : {}),
      createdAt: this.now(),
      read: false,
      local: true,
    }
    this.update({ entries: [entry, ...this.state.entries], unread: this.state.unread + 1 })
    this.playBeep()
    this.refreshLater()
  }

  markRead(id: string, nickname?: string): void {
    const entry = this.state.entries.find((e) => e.id === id)
    if (!entry || entry.read) return
    this.update({
      entries: this.state.entries.map((e) => (e.id === id ? { ...e, read: true } : e)),
      unread: Math.max(0, this.state.unread - 1),
    })
    if (!entry.local) this.sendChange(() => this.calls.markRead(this.nick(nickname), id))
  }

  markAllRead(nickname?: string): void {
    this.update({ entries: this.state.entries.map((e) => (e.read ? e : { ...e, read: true })), unread: 0 })
    this.sendChange(() => this.calls.markAllRead(this.nick(nickname)))
  }

  clearAll(nickname?: string): void {
    this.update({ entries: [], unread: 0 })
    this.sendChange(() => this.calls.clearAll(this.nick(nickname)))
  }

  remove(id: string, nickname?: string): void {
    const entry = this.state.entries.find((e) => e.id === id)
    if (!entry) return
    this.update({
      entries: this.state.entries.filter((e) => e.id !== id),
      unread: entry.read ? this.state.unread : Math.max(0, this.state.unread - 1),
    })
    if (!entry.local) this.sendChange(() => this.calls.remove(this.nick(nickname), id))
  }

  /** A card that also becomes a notification entry, with its sound. */
  toast(title: string, body: string, kind: DisplayKind, ticketId?: string): void {
    this.showToast({ id: freshId(), title, body, kind, ...(ticketId ? { ticketId } : {}) }, TOAST_MS)
    this.addLocal(title, body, kind, ticketId)
  }

  /** A title-only card for confirmations and errors: no entry, no sound. */
  shortToast(title: string, kind: DisplayKind = 'info', duration = SHORT_TOAST_MS): void {
    this.showToast({ id: freshId(), title, body: '', kind }, duration)
  }

  dismissToast(id: string): void {
    if (!this.state.toasts.some((t) => t.id === id)) return
    this.update({ toasts: this.state.toasts.filter((t) => t.id !== id) })
  }

  private showToast(toast: Toast, duration: number): void {
    this.update({ toasts: [...this.state.toasts, toast].slice(-TOAST_LIMIT) })
    setTimeout(() => this.dismissToast(toast.id), duration)
  }
}

export const notificationCentre = new NotificationCentre()
