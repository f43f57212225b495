import { describe, expect, test } from 'vitest'
import { en } from '../i18n/en'
import { belongsToTicket, formatBytes } from './storage'
import { classifyFailure, replyStatusLabel, subscribeLine, type Label } from './whatsapp'

function english(label: Label): string {
  if ('text' in label) return label.text
  let text: string = (en as Record<string, string>)[label.key] ?? `missing ${label.key}`
  for (const [k, v] of Object.entries(label.values ?? {})) text = text.replace(`{{${k}}}`, String(v))
  return text
}

describe('reply status labels', () => {
  test.each([
    ['sent', null, 'Replied'],
    ['no_reply', null, 'No reply needed'],
    ['refused', null, 'Meta refused the reply'],
    ['invalid', null, 'Reply was invalid'],
    ['superseded', null, 'Superseded by a newer message'],
    ['sending', null, 'Reply in progress'],
    ['unknown', null, 'Reply outcome unknown'],
    ['retry', null, 'Reply will be retried'],
    ['unrouted', null, 'No workspace route for this number — not answered'],
    ['escalated', null, 'escalated'],
    [null, '2026-01-01T00:00:00Z', 'Processed'],
    [null, null, 'Not processed yet'],
  ])('%s (processed %s) → %s', (reply_status, processed_at, shown) => {
    expect(english(replyStatusLabel({ reply_status, processed_at }))).toBe(shown)
  })
})

describe('failure classification', () => {
  test.each([
    [401, 'ignored', 'signed-out', 'Your session has expired. Sign in again to manage the WhatsApp webhook.'],
    [
      403,
      null,
      'forbidden',
      'Only Quelt platform admins can manage the WhatsApp webhook on this server. It is shared by every workspace on the WhatsApp Business Account.',
    ],
    [404, null, 'missing', 'This server does not have the WhatsApp webhook endpoint. Restart the backend so it runs the latest code.'],
    [500, 'Database locked', 'error', 'Database locked'],
    [502, null, 'error', 'The server answered HTTP 502.'],
    [null, null, 'error', 'The server could not be reached.'],
  ])('%s %s → %s', (status, message, kind, shown) => {
    const failure = classifyFailure(status, message)
    expect(failure.kind).toBe(kind)
    expect(english(failure.label)).toBe(shown)
  })

  test('a 403 keeps the subscribe button disabled with the operator text', () => {
    const line = subscribeLine({ subscribing: false, loading: false, status: null, failure: classifyFailure(403) })
    expect(line.enabled).toBe(false)
    expect(english(line.label)).toMatch(/^Only Quelt platform admins/)
  })

  test('configuration problems disable subscribing', () => {
    const line = subscribeLine({
      subscribing: false,
      loading: false,
      status: {
        settings: {
          callback_url: '',
          business_account_id: '',
          verify_token_set: false,
          access_token_set: false,
          graph_api_version: '',
          problems: ['x'],
        },
        meta: null,
        meta_error: null,
      },
      failure: null,
    })
    expect(line).toEqual({ enabled: false, label: { key: 'whatsapp.fixConfiguration' } })
    expect(english(line.label)).toBe('Fix the server configuration listed above, restart the backend, then refresh.')
  })
})

describe('byte sizes', () => {
  test.each([
    [-1, '—'],
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '2 KB'],
    [10 * 1024 * 1024, '10 MB'],
    [1572864, '1.5 MB'],
    [15728640, '15 MB'],
    [1.5 * 1024 ** 3, '1.5 GB'],
    [3 * 1024 ** 5, '3072 TB'],
  ])('%d → %s', (bytes, shown) => {
    expect(formatBytes(bytes)).toBe(shown)
  })

  test('the all-zero ticket id is no ticket', () => {
    expect(belongsToTicket({ ticket_id: '00000000-0000-0000-0000-000000000000' })).toBe(false)
    expect(belongsToTicket({ ticket_id: '1b4e28ba-2fa1-11d2-883f-0016d3cca427' })).toBe(true)
  })
})
