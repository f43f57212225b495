// A screen's service for render tests: the workspace "demo" saved with a signed-in user, and its
// server answered over the network layer by msw, so a screen's real API client, query cache and
// error handling run as they do in the program.
import { http, HttpResponse, type JsonBodyType } from 'msw'
import { setupServer } from 'msw/node'
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest'
import { saveTokens, saveWorkspaceRecord } from '../api'

export const SERVICE_URL = 'http://desk.test'
export const WORKSPACE = { id: 'w1', nick_name: 'demo', name: 'Demo Support', server_url: SERVICE_URL }

export interface ServiceCall {
  method: string
  path: string
  query: URLSearchParams
  body: unknown
}

type Method = 'GET' | 'POST' | 'PUT' | 'DELETE'
type Answer = (call: ServiceCall, params: Record<string, string>) => Response | JsonBodyType | Promise<Response | JsonBodyType>

export const ok = (data: unknown, extra: Record<string, unknown> = {}) => ({ success: true, data, ...extra })
export const refuse = (status: number, message: string) => HttpResponse.json({ success: false, message }, { status })
/** A connection that fails, as a dropped network does. */
export const unreachable = () => HttpResponse.error()

/**
 * Installs the service for the file's tests. `answer` adds a route (later ones win); every request
 * is recorded in `calls`; a request no route answers fails the test.
 */
export function serviceWorld(options: { owner?: boolean } = {}) {
  const server = setupServer()
  const calls: ServiceCall[] = []
  const answer = (method: Method, path: string, reply: Answer) => {
    const route = http[method.toLowerCase() as 'get'](`${SERVICE_URL}${path}`, async ({ request, params }) => {
      const url = new URL(request.url)
      const text = method === 'GET' ? '' : await request.clone().text()
      const call = { method, path: url.pathname, query: url.searchParams, body: text ? (JSON.parse(text) as unknown) : undefined }
      calls.push(call)
      const out = await reply(call, params as Record<string, string>)
      return out instanceof Response ? out : HttpResponse.json(out)
    })
    server.use(route)
  }
  const permissions = (list: { resource: string; action: string }[], isOwner = false) =>
    answer('GET', '/api/permissions/me', () => ok({ permissions: list, is_owner: isOwner }))
  beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
  beforeEach(() => {
    localStorage.clear()
    calls.length = 0
    saveWorkspaceRecord(WORKSPACE)
    saveTokens(`e30.${btoa(JSON.stringify({ name: 'Ada Admin', sub: 'u1' }))}.sig`, 'refresh')
    if (options.owner !== false) permissions([], true)
  })
  afterEach(() => server.resetHandlers())
  afterAll(() => server.close())
  const callsTo = (method: Method, path: string) => calls.filter((c) => c.method === method && c.path === path)
  return { answer, permissions, calls, callsTo }
}
