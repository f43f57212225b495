import { describe, expect, it } from 'vitest'
import { cardHeaders, exampleLine, REFERENCE_CARDS, requestText, responseText } from './api-reference'

const card = (key: string) => {
  const found = REFERENCE_CARDS.find((c) => c.key === key)
  if (!found) throw new Error(key)
  return found
}

describe('reference cards', () => {
  it('lists every endpoint once, in the documented order', () => {
    expect(REFERENCE_CARDS.map((c) => `${c.method} ${c.path}`)).toEqual([
      'GET /api/v1/contacts',
      'GET /api/v1/organizations',
      'GET /api/v1/contacts/lookup',
      'POST /api/v1/contacts',
      'POST /api/v1/organizations',
      'POST /api/v1/tickets',
      'POST /api/v1/tickets/{ticket_id}/messages',
      'POST /api/v1/tickets/{ticket_id}/attachments',
      'GET /api/v1/tickets/search',
      'GET /api/v1/tickets/{ticket_number}',
      'GET /api/v1/ticket-statuses',
      'GET /api/v1/custom-fields',
      'POST /api/v1/knowledge-base/search',
    ])
  })

  it.each([
    ['contact', true],
    ['organization', true],
    ['create', true],
    ['message', true],
    ['kb-search', true],
    ['attachment', false],
    ['search-contact', false],
  ])('%s lists the JSON content type: %s', (key, json) => {
    expect(cardHeaders(card(key))).toEqual(
      json ? ['Authorization: Bearer <YOUR_TOKEN>', 'Content-Type: application/json'] : ['Authorization: Bearer <YOUR_TOKEN>'],
    )
  })

  it.each([
    ['search-contact', 'https://desk.example.com/', 'GET https://desk.example.com/api/v1/contacts?q=layla&page=1&limit=20'],
    ['contact-lookup', 'http://127.0.0.1:8470', 'GET http://127.0.0.1:8470/api/v1/contacts/lookup?phone=%2B15551230000'],
    ['status', 'https://h', 'GET https://h/api/v1/tickets/TKT-00042'],
  ])('example line of %s', (key, base, line) => {
    expect(exampleLine(card(key), base)).toBe(line)
  })

  it('bodies: JSON documents for posts, the command line for the upload, none for reads; every response an envelope', () => {
    expect(requestText(card('search-contact'))).toBeNull()
    expect(JSON.parse(requestText(card('create')) ?? '')).toMatchObject({ title: expect.any(String) })
    expect(requestText(card('attachment'))).toContain('<BASE_URL>/api/v1/tickets/{ticket_id}/attachments')
    for (const c of REFERENCE_CARDS) expect(Object.keys(JSON.parse(responseText(c)))).toEqual(['success', 'message', 'data'])
  })
})
