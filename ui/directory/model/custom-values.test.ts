import { describe, expect, test } from 'vitest'
import { filledCustomValues, saveCustomValues } from './custom-values'

const answer = (status: number, body?: unknown) => async () => new Response(body === undefined ? '' : JSON.stringify(body), { status })

describe('saving custom values after a creation', () => {
  test('blank values are left out and nothing is sent when none remain', async () => {
    expect(filledCustomValues({ a: ' x ', b: '  ', c: '', '': 'orphan', d: '0' })).toEqual([
      { field_definition_id: 'a', value: ' x ' },
      { field_definition_id: 'd', value: '0' },
    ])
    let sent = false
    const write = async () => {
      sent = true
      return new Response('{}')
    }
    expect(await saveCustomValues({ a: ' ', b: '' }, write)).toBeNull()
    expect(sent).toBe(false)
  })

  test.each([
    ['a success', answer(200, { success: true }), null],
    ['a refusal with a message', answer(400, { success: false, message: 'Size must be a number' }), 'Size must be a number'],
    ['a refusal without one', answer(502), '502'],
    ['a failure to reach the service', async () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch'],
  ])('%s', async (_name, write, why) => {
    expect(await saveCustomValues({ size: 'big' }, write)).toBe(why)
  })
})
