import { QueryClient, QueryObserver } from '@tanstack/react-query'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { applyLiveEvent, invalidatedBy, onLiveEvent } from './hub-invalidation'
import { keyPrefix, serviceKey } from './query-keys'
import { serviceData, ServiceError } from './service-data'
import { argumentsKey, singleFlight } from './single-flight'

const removals: (() => void)[] = []
afterEach(() => removals.splice(0).forEach((remove) => remove()))

describe('query keys', () => {
  it('carry the workspace first, then area, operation and arguments', () => {
    expect(serviceKey('demo', 'insights', 'overview', { period: 7 })).toEqual(['demo', 'insights', 'overview', { period: 7 }])
    expect(serviceKey('demo', 'insights', 'overview')).toEqual(['demo', 'insights', 'overview', {}])
    expect(keyPrefix('demo', 'insights')).toEqual(['demo', 'insights'])
  })

  it('the same operation in two workspaces is two cache entries', async () => {
    const client = new QueryClient()
    await client.fetchQuery({ queryKey: serviceKey('demo', 'insights', 'overview'), queryFn: () => 'demo figures' })
    expect(client.getQueryData(serviceKey('northwind', 'insights', 'overview'))).toBeUndefined()
  })
})

describe('hub events and the cache', () => {
  const client = new QueryClient()
  const seed = async (workspace: string, operation: string) =>
    client.fetchQuery({ queryKey: serviceKey(workspace, 'insights', operation), queryFn: () => operation, staleTime: Infinity })
  const stale = (workspace: string, operation: string) => client.getQueryState(serviceKey(workspace, 'insights', operation))?.isInvalidated ?? false

  it.each([
    { type: 'TICKET_CREATED', invalidated: ['overview', 'recent'] },
    { type: 'TICKET_UPDATED', invalidated: ['recent'] },
    { type: 'NEW_CHAT_MESSAGE', invalidated: [] },
  ])('$type invalidates $invalidated in its own workspace only', async ({ type, invalidated }) => {
    removals.push(onLiveEvent('TICKET_CREATED', { invalidate: ({ workspace }) => [keyPrefix(workspace, 'insights', 'overview')] }))
    removals.push(
      onLiveEvent('*', {
        invalidate: ({ workspace, event }) => (event.type.startsWith('TICKET_') ? [keyPrefix(workspace, 'insights', 'recent')] : []),
      }),
    )
    client.clear()
    for (const workspace of ['demo', 'northwind']) for (const operation of ['overview', 'recent']) await seed(workspace, operation)
    applyLiveEvent('demo', { type, data: {} }, client)
    expect(['overview', 'recent'].filter((operation) => stale('demo', operation))).toEqual(invalidated)
    expect(['overview', 'recent'].filter((operation) => stale('northwind', operation))).toEqual([])
    expect(invalidatedBy('demo', { type, data: {} }, client)).toHaveLength(invalidated.length)
  })

  it('a patch shows the change before any refetch, and a failing rule does not stop the others', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const key = serviceKey('demo', 'insights', 'overview')
    client.setQueryData(key, { total: 4 })
    removals.push(
      onLiveEvent('TICKET_CREATED', {
        patch: () => {
          throw new Error('broken rule')
        },
      }),
    )
    removals.push(
      onLiveEvent('TICKET_CREATED', {
        patch: ({ client: cache, workspace }) =>
          cache.setQueryData(serviceKey(workspace, 'insights', 'overview'), (old: { total: number }) => ({ total: old.total + 1 })),
      }),
    )
    applyLiveEvent('demo', { type: 'TICKET_CREATED', data: {} }, client)
    expect(client.getQueryData(key)).toEqual({ total: 5 })
  })

  it('RESYNC refetches every query on screen and leaves the others alone', async () => {
    const cache = new QueryClient()
    const shown = vi.fn(async () => 'shown')
    const hidden = vi.fn(async () => 'hidden')
    const observer = new QueryObserver(cache, { queryKey: serviceKey('demo', 'tickets', 'list'), queryFn: shown, staleTime: Infinity })
    const stop = observer.subscribe(() => undefined)
    await cache.fetchQuery({ queryKey: serviceKey('demo', 'tickets', 'other'), queryFn: hidden, staleTime: Infinity })
    await vi.waitFor(() => expect(shown).toHaveBeenCalledTimes(1))
    applyLiveEvent('demo', { type: 'RESYNC', data: {} }, cache)
    await vi.waitFor(() => expect(shown).toHaveBeenCalledTimes(2))
    expect(hidden).toHaveBeenCalledTimes(1)
    stop()
  })
})

describe('single flight', () => {
  it('shares a call per argument: two workspaces at once make two calls, repeats join theirs', async () => {
    const started: string[] = []
    const release = new Map<string, (value: string) => void>()
    const load = singleFlight(
      (workspace: string) => workspace,
      (workspace: string) =>
        new Promise<string>((resolve) => {
          started.push(workspace)
          release.set(workspace, resolve)
        }),
    )
    const calls = [load('demo'), load('northwind'), load('demo'), load('northwind')]
    expect(started).toEqual(['demo', 'northwind'])
    release.get('northwind')?.('north token')
    release.get('demo')?.('demo token')
    expect(await Promise.all(calls)).toEqual(['demo token', 'north token', 'demo token', 'north token'])
    void load('demo')
    expect(started).toEqual(['demo', 'northwind', 'demo'])
  })

  it('a failed call is shared too and not remembered', async () => {
    let attempt = 0
    const load = singleFlight(
      () => 'one',
      async () => {
        attempt += 1
        if (attempt === 1) throw new Error('down')
        return 'up'
      },
    )
    const [first, second] = await Promise.allSettled([load(), load()])
    expect([first.status, second.status]).toEqual(['rejected', 'rejected'])
    expect(await load()).toBe('up')
  })

  it('keys arguments by value, whatever the order of their fields', () => {
    expect(argumentsKey({ page: 1, q: 'x' })).toBe(argumentsKey({ q: 'x', page: 1 }))
    expect(argumentsKey({ page: 1 })).not.toBe(argumentsKey({ page: 2 }))
  })
})

describe('service answers as query results', () => {
  it.each([
    { name: 'success', respond: () => Response.json({ success: true, data: 1 }), result: { success: true, data: 1 } },
    { name: 'refused in the body', respond: () => Response.json({ success: false, message: 'No access' }), error: ['No access', 200] },
    { name: 'HTTP error with message', respond: () => Response.json({ message: 'Gone' }, { status: 404 }), error: ['Gone', 404] },
    { name: 'HTTP error without body', respond: () => new Response(null, { status: 500 }), error: ['Could not load', 500] },
    {
      name: 'unreachable',
      respond: () => {
        throw new TypeError('Failed to fetch')
      },
      error: ['Could not load', 0],
    },
  ])('$name', async ({ respond, result, error }) => {
    const answer = serviceData(async () => respond(), 'Could not load')
    if (result) return expect(await answer).toEqual(result)
    const failure = await answer.catch((err: unknown) => err)
    expect(failure).toBeInstanceOf(ServiceError)
    expect([(failure as ServiceError).message, (failure as ServiceError).status]).toEqual(error)
  })
})
