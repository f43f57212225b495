import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  checkReachability,
  connectionState,
  onServiceBack,
  PROBE_INTERVAL_MS,
  reportAnswer,
  reportUnreachable,
  resetConnection,
  setReachabilityProbe,
} from './connection'
import { serviceData } from './service-data'

beforeEach(() => {
  vi.useFakeTimers()
  resetConnection()
})
afterEach(() => {
  resetConnection()
  vi.useRealTimers()
})

describe('connection state', () => {
  it('a refused connection marks the service unreachable; probing until it answers brings it back once', async () => {
    const answers = [false, false, true]
    const probe = vi.fn(async () => answers.shift() ?? true)
    const back = vi.fn()
    const stop = onServiceBack(back)
    setReachabilityProbe(probe)
    await serviceData(() => Promise.reject(new TypeError('Failed to fetch')), 'Could not load').catch(() => undefined)
    expect(connectionState().reachable).toBe(false)
    await vi.advanceTimersByTimeAsync(PROBE_INTERVAL_MS)
    await vi.advanceTimersByTimeAsync(PROBE_INTERVAL_MS)
    expect(connectionState().reachable).toBe(false)
    await vi.advanceTimersByTimeAsync(PROBE_INTERVAL_MS)
    expect(connectionState().reachable).toBe(true)
    expect(probe).toHaveBeenCalledTimes(3)
    expect(back).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(PROBE_INTERVAL_MS * 3)
    expect(probe).toHaveBeenCalledTimes(3)
    stop()
  })

  it('an error status is still an answer: the service is there', async () => {
    reportUnreachable()
    await serviceData(async () => new Response(null, { status: 500 }), 'x').catch(() => undefined)
    expect(connectionState().reachable).toBe(true)
  })

  it('remembers when data last arrived, and a dropped socket asks the probe at once', async () => {
    vi.setSystemTime(1_000_000)
    await serviceData(async () => Response.json({ data: 1 }), 'x')
    expect(connectionState().dataAt).toBe(1_000_000)
    setReachabilityProbe(async () => false)
    checkReachability()
    await vi.advanceTimersByTimeAsync(0)
    expect(connectionState()).toEqual({ reachable: false, dataAt: 1_000_000 })
    reportAnswer()
    expect(connectionState().reachable).toBe(true)
  })
})
