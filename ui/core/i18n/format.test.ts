import { afterEach, describe, expect, it } from 'vitest'
import { formatDuration } from './format'
import { setLanguage } from './language'

afterEach(async () => {
  await setLanguage('en')
  localStorage.clear()
})

describe('durations', () => {
  it.each([
    { minutes: 0, text: '0m' },
    { minutes: 0.7, text: '0m' },
    { minutes: 45, text: '45m' },
    { minutes: 60, text: '1h' },
    { minutes: 125, text: '2h 5m' },
    { minutes: 24 * 60 + 65, text: '1d 1h' },
    { minutes: 3 * 1440 + 5, text: '3d' },
    { minutes: -1, text: '' },
    { minutes: Number.NaN, text: '' },
  ])('$minutes minutes → "$text"', ({ minutes, text }) => {
    expect(formatDuration(minutes)).toBe(text)
  })

  it('words them in Arabic without Latin unit letters', async () => {
    await setLanguage('ar')
    for (const minutes of [50, 125, 1500]) {
      const text = formatDuration(minutes)
      expect(text).not.toMatch(/[A-Za-z]/)
      expect(text).not.toBe('')
    }
  })
})
