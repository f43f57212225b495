import { afterEach, describe, expect, it, vi } from 'vitest'
import type { HostBridge, HostEvent } from '../../host'
import { checkForUpdate } from './check-for-update'
import { installHostBridge, removeHostBridge } from '../../host'

const offer = { version: '0.2.0', currentVersion: '0.1.20', body: 'notes', date: '2026-12-31', rid: 3 }

// A host whose commands answer from `answers`; listeners receive what a command's body emits.
function fakeHost(answers: Record<string, (args: Record<string, unknown>, emit: (event: string, payload: unknown) => void) => unknown>) {
  const listeners = new Map<string, (e: HostEvent) => void>()
  const calls: { cmd: string; args: Record<string, unknown> }[] = []
  const emit = (event: string, payload: unknown) => listeners.get(event)?.({ event, id: 1, payload })
  const bridge: HostBridge = {
    invoke: async (cmd, args = {}) => {
      calls.push({ cmd, args: args as Record<string, unknown> })
      const answer = answers[cmd]
      if (!answer) throw new Error(`${cmd} not allowed`)
      return answer(args as Record<string, unknown>, emit)
    },
    listen: async (event, handler) => {
      listeners.set(event, handler)
      return () => listeners.delete(event)
    },
  }
  installHostBridge(bridge)
  return { calls, listeners }
}

afterEach(() => {
  removeHostBridge()
})

describe('check for update', () => {
  it('is unsupported outside the desktop host', async () => {
    expect(await checkForUpdate()).toEqual({ status: 'unsupported' })
  })

  it('asks with a 15000 ms timeout and answers current for null', async () => {
    const host = fakeHost({ 'plugin:updater|check': () => null })
    expect(await checkForUpdate()).toEqual({ status: 'current' })
    expect(host.calls).toEqual([{ cmd: 'plugin:updater|check', args: { timeout: 15000 } }])
  })

  it('offers a newer version with its notes', async () => {
    fakeHost({ 'plugin:updater|check': () => offer })
    const outcome = await checkForUpdate()
    expect(outcome.status).toBe('update')
    if (outcome.status !== 'update') return
    expect(outcome.update).toEqual({ version: '0.2.0', currentVersion: '0.1.20', notes: 'notes', date: '2026-12-31', rid: 3 })
  })

  it.each([
    {
      name: 'a host error',
      answer: () => {
        throw new Error('request to https://dl/latest.json timed out after 15000 ms')
      },
      message: 'request to https://dl/latest.json timed out after 15000 ms',
    },
    { name: 'a malformed offer', answer: () => ({ version: 2 }), message: 'the updater answered an incomplete update' },
  ])('logs and reports $name', async ({ answer, message }) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    fakeHost({ 'plugin:updater|check': answer })
    expect(await checkForUpdate()).toEqual({ status: 'error', message })
    expect(log).toHaveBeenCalledWith('[updater] check failed:', expect.any(Error))
  })
})

describe('install', () => {
  async function offered(answers: Parameters<typeof fakeHost>[0]) {
    const host = fakeHost({ 'plugin:updater|check': () => offer, ...answers })
    const outcome = await checkForUpdate()
    if (outcome.status !== 'update') throw new Error('expected an offer')
    return { host, install: outcome.install }
  }

  it('streams progress on its own channel, then restarts', async () => {
    const { host, install } = await offered({
      'plugin:updater|download_and_install': (args, emit) => {
        const channel = String(args.onEvent)
        emit(channel, { event: 'Started', data: { contentLength: 200 } })
        emit(channel, { event: 'Progress', data: { chunkLength: 50 } })
        emit('some-other-channel', { event: 'Progress', data: { chunkLength: 150 } })
        emit(channel, { event: 'Progress', data: { chunkLength: 150 } })
        emit(channel, { event: 'Finished' })
        return null
      },
      'plugin:process|restart': () => null,
    })
    const progress: (number | null)[] = []
    await install((p) => progress.push(p))
    expect(progress).toEqual([0, 0.25, 1, 1])
    expect(host.calls.map((c) => c.cmd)).toEqual(['plugin:updater|check', 'plugin:updater|download_and_install', 'plugin:process|restart'])
    expect(host.calls[1]?.args.rid).toBe(3)
    expect(host.listeners.size).toBe(0)
  })

  it('does not restart when the package is refused, and passes the reason on', async () => {
    const { host, install } = await offered({
      'plugin:updater|download_and_install': () => {
        throw new Error('update package refused: the package does not match its signature')
      },
      'plugin:process|restart': () => null,
    })
    await expect(install(() => undefined)).rejects.toThrow('update package refused: the package does not match its signature')
    expect(host.calls.map((c) => c.cmd)).not.toContain('plugin:process|restart')
    expect(host.listeners.size).toBe(0)
  })
})
