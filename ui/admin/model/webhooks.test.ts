import { describe, expect, it } from 'vitest'
import { deliveryStateKey } from './webhooks'

describe('webhook delivery state', () => {
  it.each([
    ['delivered', 1, 'hooks.delivered'],
    ['failed', 9, 'hooks.gaveUp'],
    ['pending', 2, 'hooks.retrying'],
    ['pending', 0, 'hooks.queued'],
  ])('%s after %i attempts', (status, attempts, key) => expect(deliveryStateKey({ status, attempt_count: attempts })).toBe(key))
})
