import { QueryClient } from '@tanstack/react-query'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { installHostBridge, removeHostBridge, setUnreadCount, UNREAD_BADGE_COMMAND } from '../core'

describe('unread badge', () => {
  afterEach(() => removeHostBridge())

  it('tells the host the unread figure once per change, and nothing in a plain browser', async () => {
    await setUnreadCount(4)
    const invoke = vi.fn(async () => null)
    installHostBridge({ invoke, listen: async () => () => undefined })
    await setUnreadCount(3)
    await setUnreadCount(3)
    await setUnreadCount(-2)
    expect(invoke.mock.calls).toEqual([
      [UNREAD_BADGE_COMMAND, { count: 3 }],
      [UNREAD_BADGE_COMMAND, { count: 0 }],
    ])
  })

  it('follows the counts of the open workspace only', async () => {
    vi.resetModules()
    const core = await import('../core')
    const { startUnreadBadge } = await import('./unread-badge')
    const invoke = vi.fn(async () => null)
    core.installHostBridge({ invoke, listen: async () => () => undefined })
    window.history.replaceState(null, '', '/demo/tickets')
    const client = new QueryClient()
    startUnreadBadge(client)
    client.setQueryData(['other', 'tickets', 'counts', {}], { unread: 9 })
    client.setQueryData(['demo', 'tickets', 'counts', {}], { unread: 5 })
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledWith(UNREAD_BADGE_COMMAND, { count: 5 }))
    expect(invoke).not.toHaveBeenCalledWith(UNREAD_BADGE_COMMAND, { count: 9 })
  })
})
