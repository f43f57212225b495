import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { file, form, json, op } from './op'
import {
  recordRequests,
  RECORDED_NICKNAME as N,
  RECORDED_WORKSPACE_ID as W,
  type RequestRecorder,
  type SentRequest,
} from './testing/request-recorder'
import { saveWorkspaceRecord } from './workspace-records'

let recorder: RequestRecorder
beforeEach(() => {
  localStorage.clear()
  recorder = recordRequests()
})
afterEach(() => recorder.restore())

const lines = () => recorder.sent.map((s) => s.line)
function only(): SentRequest {
  const [first, ...rest] = recorder.sent
  expect(rest).toHaveLength(0)
  if (!first) throw new Error('nothing was sent')
  return first
}

describe('optional query keys', () => {
  const search = op({
    method: 'GET',
    path: '/s',
    query: [
      { key: 'e', optional: 'empty' },
      { key: 'b', optional: 'blank' },
      { key: 't', trim: true },
      { key: 'f', flag: true },
    ],
  })
  const cases: [label: string, value: string | boolean | null | undefined, query: string][] = [
    ['absent', undefined, ''],
    ['null', null, ''],
    ['empty text', '', ''],
    ['blank text', '  ', '?e=%20%20'],
    ['padded text', ' x ', '?e=%20x%20&b=%20x%20&t=x'],
    ['flag off', false, '?e=false&b=false&t=false'],
    ['flag on', true, '?e=true&b=true&t=true&f=true'],
  ]
  it.each(cases)('%s', async (_label, value, query) => {
    await search(N, { e: value, b: value, t: value, f: typeof value === 'boolean' ? value : undefined })
    expect(lines()).toEqual([`GET /s${query}`])
  })

  it('keeps 0 and false-like numbers as values', async () => {
    await op({ method: 'GET', path: '/p', query: [{ key: 'priority', optional: 'empty' }] })(N, { priority: 0 })
    expect(lines()).toEqual(['GET /p?priority=0'])
  })

  it('uses defaults only when no value is given', async () => {
    const paged = op({
      method: 'GET',
      path: '/p',
      query: [
        { key: 'page', default: 1 },
        { key: 'limit', default: 10 },
      ],
    })
    await paged(N)
    await paged(N, { page: 4, limit: null })
    expect(lines()).toEqual(['GET /p?page=1&limit=10', 'GET /p?page=4&limit=10'])
  })

  it('drops a range when a window of dates is given', async () => {
    const period = op({
      method: 'GET',
      path: '/d',
      query: [
        { key: 'range', default: '30d', unless: ['from', 'to'] },
        { key: 'from', optional: 'empty' },
        { key: 'to', optional: 'empty' },
      ],
    })
    await period(N, { range: '7d' })
    await period(N, { range: '7d', from: '2026-01-01', to: '2026-01-31' })
    await period(N, { from: '', to: '' })
    expect(lines()).toEqual(['GET /d?range=7d', 'GET /d?from=2026-01-01&to=2026-01-31', 'GET /d?range=30d'])
  })
})

describe('query values', () => {
  const list = op({ method: 'GET', path: '/l', query: ['organization_id', { key: 'types', repeated: true }, 'q'] })

  it('repeats `types` once per value, in order', async () => {
    await list(N, { types: [2, 0, 1], q: 'x' })
    await list(N, { types: 1, q: 'x' })
    expect(lines()).toEqual([`GET /l?organization_id=${W}&types=2&types=0&types=1&q=x`, `GET /l?organization_id=${W}&types=1&q=x`])
  })

  const texts: [label: string, text: string, encoded: string][] = [
    ['spaces', 'paper jam', 'paper%20jam'],
    ['ampersand and equals', 'a&b=c', 'a%26b%3Dc'],
    ['hash and question mark', '#42?', '%2342%3F'],
    ['plus and percent', '1+1 100%', '1%2B1%20100%25'],
    ['non-Latin', 'طابعة 打印机', '%D8%B7%D8%A7%D8%A8%D8%B9%D8%A9%20%E6%89%93%E5%8D%B0%E6%9C%BA'],
  ]
  it.each(texts)('encodes free text with %s', async (_label, text, encoded) => {
    await list(N, { types: 0, q: text })
    expect(lines()).toEqual([`GET /l?organization_id=${W}&types=0&q=${encoded}`])
    expect(new URL(`https://x${only().line.slice(4)}`).searchParams.get('q')).toBe(text)
  })

  it('inserts path placeholders unchanged and the workspace id for {wid}', async () => {
    await op({ method: 'GET', path: '/api/organizations/{wid}/x/{item_id}' })(N, { item_id: 'a b' })
    expect(lines()).toEqual([`GET /api/organizations/${W}/x/a b`])
  })

  it('joins a server address with a trailing slash without doubling it', async () => {
    saveWorkspaceRecord({ id: 'w2', nick_name: 'slash', name: 'S', server_url: 'https://desk.test/' })
    await op({ method: 'GET', path: '/api/x', query: ['organization_id'] })('slash')
    expect(lines()).toEqual(['GET /api/x?organization_id=w2'])
  })
})

describe('workspace lookup', () => {
  const get = op({ method: 'GET', path: '/api/tickets/{ticket_id}', query: ['organization_id'] })
  const cases: [label: string, nickname: string][] = [
    ['unknown nickname', 'nowhere'],
    ['empty nickname', ''],
  ]
  it.each(cases)('%s throws "Organization not found" before any request', (_label, nickname) => {
    expect(() => get(nickname, { ticket_id: 'T1' })).toThrow('Organization not found')
    expect(recorder.sent).toHaveLength(0)
  })

  it('treats a stored record without an id as not found', () => {
    saveWorkspaceRecord({ id: '', nick_name: 'noid', name: 'X', server_url: 'https://desk.test' })
    expect(() => get('noid', { ticket_id: 'T1' })).toThrow('Organization not found')
    expect(recorder.sent).toHaveLength(0)
  })
})

describe('bodies', () => {
  it('sends JSON with JSON headers, filling default keys the caller left out', async () => {
    const set = op({ method: 'PUT', path: '/a', body: json<{ available: boolean; reason?: string }>({ reason: 'manual' }) })
    await set(N, { body: { available: true } })
    await set(N, { body: { available: false, reason: undefined } })
    await set(N, { body: { available: false, reason: 'idle' } })
    expect(recorder.sent.map((s) => s.body)).toEqual([
      '{"reason":"manual","available":true}',
      '{"reason":"manual","available":false}',
      '{"reason":"idle","available":false}',
    ])
    expect(recorder.sent[0]?.headers.get('Content-Type')).toBe('application/json')
  })

  it('sends arrays as they are', async () => {
    await op({ method: 'PUT', path: '/v', body: json<{ value: string }[]>() })(N, { body: [{ value: 'a' }] })
    expect(only().body).toBe('[{"value":"a"}]')
  })

  it('sends no body for operations without one', async () => {
    await op({ method: 'POST', path: '/open' })(N)
    expect(only().bodyKind).toBe('none')
  })

  it('sends a caller-built form without any Content-Type of its own', async () => {
    const data = new FormData()
    data.append('content', 'hello')
    await op({ method: 'POST', path: '/u', body: form })(N, { body: data })
    const sent = only()
    expect(sent.body).toBe(data)
    expect(sent.headers.has('Content-Type')).toBe(false)
  })

  it('wraps a single file in its named part and file name', async () => {
    await op({ method: 'POST', path: '/logo', body: file('logo', 'logo.jpg') })(N, { body: new Blob(['x'], { type: 'image/jpeg' }) })
    const sent = only()
    expect(sent.headers.has('Content-Type')).toBe(false)
    const part = (sent.body as FormData).get('logo') as File
    expect(part.name).toBe('logo.jpg')
    expect(part.type).toBe('image/jpeg')
  })
})

describe('direct requests', () => {
  const cases: [kind: 'access-only' | 'accept-json' | 'upload', contentType: string | null, accept: string | null][] = [
    ['access-only', null, null],
    ['accept-json', null, 'application/json'],
    ['upload', null, null],
  ]
  it.each(cases)('%s bypasses the JSON headers and carries the access token', async (direct, contentType, accept) => {
    await op({ method: 'POST', path: '/d', direct, body: form })(N, { body: new FormData() })
    const sent = only()
    expect(sent.headers.get('Content-Type')).toBe(contentType)
    expect(sent.headers.get('Accept')).toBe(accept)
    expect(sent.headers.get('Authorization')).toBe('Bearer access-token')
  })
})
