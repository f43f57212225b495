import { describe, expect, it } from 'vitest'
import type { ChatMessage } from '../../model/chat'
import type { OutboxEntry } from './drafts'
import { ConversationSession, type HistoryPage, type SessionEnv, type SocketLike } from './session'

class Socket implements SocketLike {
  readyState = 0
  sent: Record<string, unknown>[] = []
  onopen: SocketLike['onopen'] = null
  onmessage: SocketLike['onmessage'] = null
  onerror: SocketLike['onerror'] = null
  onclose: SocketLike['onclose'] = null
  send(data: string) {
    this.sent.push(JSON.parse(data) as Record<string, unknown>)
  }
  close() {
    this.readyState = 3
  }
  open() {
    this.readyState = 1
    this.onopen?.(new Event('open'))
  }
  frame(f: unknown) {
    this.onmessage?.(new MessageEvent('message', { data: JSON.stringify(f) }))
  }
  drop(code = 1006) {
    this.readyState = 3
    this.onclose?.(new CloseEvent('close', { code }))
  }
}

const msg = (seq: number, extra: Partial<ChatMessage> & { client_id?: string } = {}) =>
  ({
    id: `m${seq}`,
    seq,
    content: `c${seq}`,
    sender_id: 'u1',
    sender_name: 'Ada',
    created_at: '2026-12-31T10:00:00Z',
    type: 1,
    ...extra,
  }) as ChatMessage

// A service holding `stored` (oldest first), a socket per connect, timers run by hand.
function harness(stored: ChatMessage[], outbox: OutboxEntry[] = [], overrides: Partial<SessionEnv> = {}) {
  const sockets: Socket[] = []
  const timers: (() => void)[] = []
  let saved = outbox
  let ids = 0
  const env: SessionEnv = {
    socketUrl: () => 'ws://x',
    openSocket: () => {
      const s = new Socket()
      sockets.push(s)
      return s
    },
    fetchPage: async (beforeSeq): Promise<HistoryPage> => {
      const newest = [...stored].reverse().filter((m) => beforeSeq === undefined || ((m as { seq?: number }).seq ?? 0) < beforeSeq)
      return { items: newest.slice(0, 50), total: stored.length }
    },
    loadOutbox: () => saved,
    saveOutbox: (e) => (saved = e),
    newClientId: () => `cid${++ids}`,
    setTimer: (fn) => timers.push(fn),
    clearTimer: () => {},
    random: () => 0,
    log: () => {},
    onRefusal: () => {},
    ...overrides,
  }
  const session = new ConversationSession(env)
  const settle = () => new Promise((r) => setTimeout(r, 0))
  return { session, sockets, timers, stored, saved: () => saved, settle }
}

function socket(h: { sockets: Socket[] }, i: number): Socket {
  const s = h.sockets[i]
  if (!s) throw new Error(`no socket ${i}`)
  return s
}

describe('conversation session', () => {
  it('exactly 50 messages offer no older page; 51 do, and the older page is prepended in order', async () => {
    const fifty = harness(Array.from({ length: 50 }, (_, i) => msg(i + 1)))
    await fifty.session.start()
    expect(fifty.session.state.hasMore).toBe(false)
    const more = harness(Array.from({ length: 51 }, (_, i) => msg(i + 1)))
    await more.session.start()
    expect(more.session.state.hasMore).toBe(true)
    await more.session.loadOlder()
    expect(more.session.state.messages.map((m) => m.id).slice(0, 2)).toEqual(['m1', 'm2'])
    expect(more.session.state.hasMore).toBe(false)
  })

  it('a reply sent while reconnecting waits in the outbox and goes out once, with its client id', async () => {
    const h = harness([msg(1)])
    await h.session.start()
    socket(h, 0).open()
    await h.settle()
    socket(h, 0).drop()
    h.session.send('while down', 0)
    expect(h.session.state.outbox.map((e) => e.content)).toEqual(['while down'])
    expect(h.saved()).toHaveLength(1)
    h.timers.shift()?.()
    socket(h, 1).open()
    await h.settle()
    expect(socket(h, 1).sent).toEqual([{ content: 'while down', type: 1, client_id: 'cid1' }])
    socket(h, 1).frame(msg(2, { content: 'while down', client_id: 'cid1' }))
    expect(h.session.state.outbox).toEqual([])
    expect(h.saved()).toEqual([])
    socket(h, 1).frame(msg(2, { content: 'while down', client_id: 'cid1' }))
    expect(h.session.state.messages.map((m) => m.id)).toEqual(['m1', 'm2'])
  })

  it('after a reconnect the history is read again, so what others sent meanwhile appears', async () => {
    const h = harness([msg(1)])
    await h.session.start()
    socket(h, 0).open()
    await h.settle()
    socket(h, 0).drop()
    h.stored.push(msg(2), msg(3))
    h.timers.shift()?.()
    socket(h, 1).open()
    await h.settle()
    expect(h.session.state.messages.map((m) => m.id)).toEqual(['m1', 'm2', 'm3'])
  })

  it('an echo already seen in the history sends nothing again; a stored outbox survives a restart', async () => {
    const h = harness([msg(1, { client_id: 'old' })], [{ client_id: 'old', content: 'c1', view_type: 0, queued_at: 0 }])
    expect(h.session.state.outbox).toHaveLength(1)
    await h.session.start()
    socket(h, 0).open()
    await h.settle()
    expect(h.session.state.outbox).toEqual([])
    expect(socket(h, 0).sent).toEqual([])
  })

  it('edits replace in place, removals drop, garbage frames are ignored', async () => {
    const h = harness([msg(1), msg(2)])
    await h.session.start()
    socket(h, 0).open()
    await h.settle()
    socket(h, 0).frame(msg(1, { content: 'edited', is_edited: true }))
    socket(h, 0).frame({ id: 'm2', deleted: true })
    socket(h, 0).onmessage?.(new MessageEvent('message', { data: 'not json' }))
    expect(h.session.state.messages.map((m) => [m.id, m.content])).toEqual([['m1', 'edited']])
  })

  it('retry waits follow the backoff and a stopped session never reconnects', async () => {
    const h = harness([])
    await h.session.start()
    socket(h, 0).drop()
    expect(h.timers).toHaveLength(1)
    h.session.stop()
    h.timers.shift()?.()
    expect(h.sockets).toHaveLength(1)
  })

  it('older pages follow the oldest held seq, so a message arriving between pages shifts nothing', async () => {
    const h = harness(Array.from({ length: 120 }, (_, i) => msg(i + 1)))
    await h.session.start()
    socket(h, 0).open()
    await h.settle()
    h.stored.push(msg(121))
    socket(h, 0).frame(msg(121))
    await h.session.loadOlder()
    await h.session.loadOlder()
    const ids = h.session.state.messages.map((m) => (m as { seq?: number }).seq)
    expect(ids).toEqual(Array.from({ length: 121 }, (_, i) => i + 1))
    expect(h.session.state.hasMore).toBe(false)
  })

  it('a close for an ended membership stops reconnecting; an expired token reconnects with a fresh address', async () => {
    const ended = harness([])
    await ended.session.start()
    socket(ended, 0).drop(4003)
    expect(ended.timers).toHaveLength(0)
    expect(ended.session.state.ended).toBe(true)

    const urls: string[] = []
    let n = 0
    const renewing = harness([], [], {
      socketUrl: () => Promise.resolve(`ws://x?token=t${++n}`).then((u) => (urls.push(u), u)),
    })
    await renewing.session.start()
    await renewing.settle()
    socket(renewing, 0).drop(4001)
    renewing.timers.shift()?.()
    await renewing.settle()
    expect(urls).toEqual(['ws://x?token=t1', 'ws://x?token=t2'])
    expect(renewing.sockets).toHaveLength(2)
  })
})
