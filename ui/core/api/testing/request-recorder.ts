// A transport that answers every request with an empty 200 and keeps what was sent, for
// the operation tables of each area. Plain code (no test runner imports) so that areas can
// reach it through the core index.
import { saveTokens, saveWorkspaceToken } from '../tokens'
import { transport } from '../transport'
import { saveWorkspaceRecord } from '../workspace-records'
import { fakeJwt } from './fake-jwt'

export const RECORDED_SERVER = 'https://desk.test'
export const RECORDED_WORKSPACE_ID = '9b1f4c2a-0000-4000-8000-00000000abcd'
export const RECORDED_NICKNAME = 'demo'
export const RECORDED_ACCESS_TOKEN = 'access-token'
/** A workspace token of the recorded workspace, stored when asked for. */
export const RECORDED_WORKSPACE_TOKEN = fakeJwt({ org_id: RECORDED_WORKSPACE_ID })

export type SentBodyKind = 'none' | 'json' | 'multipart'

export interface SentRequest {
  /** Method and everything after the server address: "GET /api/tickets?page=1". */
  line: string
  headers: Headers
  bodyKind: SentBodyKind
  body: RequestInit['body']
}

function bodyKind(body: RequestInit['body']): SentBodyKind {
  if (body === undefined || body === null) return 'none'
  return body instanceof FormData ? 'multipart' : 'json'
}

export interface RequestRecorder {
  readonly sent: SentRequest[]
  restore(): void
}

/** Stores the workspace "demo" and a token pair (and a workspace token if asked), and records every request instead of sending it. */
export function recordRequests(options: { workspaceToken?: boolean } = {}): RequestRecorder {
  const previous = transport.fetch
  const sent: SentRequest[] = []
  saveWorkspaceRecord({ id: RECORDED_WORKSPACE_ID, nick_name: RECORDED_NICKNAME, name: 'Demo', server_url: RECORDED_SERVER })
  saveTokens(RECORDED_ACCESS_TOKEN, 'refresh-token')
  if (options.workspaceToken) saveWorkspaceToken(RECORDED_WORKSPACE_TOKEN)
  transport.fetch = async (input, init = {}) => {
    const method = init.method ?? 'GET'
    sent.push({
      line: `${method} ${input.startsWith(RECORDED_SERVER) ? input.slice(RECORDED_SERVER.length) : input}`,
      headers: new Headers(init.headers),
      bodyKind: bodyKind(init.body),
      body: init.body,
    })
    return new Response('{}', { status: 200, headers: { 'Content-Type': 'application/json' } })
  }
  return {
    sent,
    restore() {
      transport.fetch = previous
    },
  }
}
