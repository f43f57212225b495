import { describe, expect, it } from 'vitest'
import { reconnectDelay } from './reconnect-delay'

const ceilings = [1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000]

describe('reconnect delay lies in [d/2, d) with d = min(1 s × 2^n, 30 s)', () => {
  it.each(ceilings.map((d, n) => ({ n, d })))('n = $n: d = $d', ({ n, d }) => {
    for (const r of [0, 0.25, 0.5, 0.999999]) {
      const wait = reconnectDelay(n, () => r)
      expect(wait).toBeGreaterThanOrEqual(d / 2)
      expect(wait).toBeLessThan(d)
    }
    expect(reconnectDelay(n, () => 0)).toBe(d / 2)
  })

  it('never exceeds 30 s however many failures came before', () => {
    expect(reconnectDelay(40, () => 0.999999)).toBeLessThan(30000)
    expect(reconnectDelay(1000, () => 0)).toBe(15000)
  })
})
