import { transport } from '../transport'
import { fakeJwt } from './fake-jwt'

export interface SentCall {
  url: string
  method: string
  headers: Headers
  body: RequestInit['body']
  credentials: RequestInit['credentials']
}

export type RefreshMode =
  | { kind: 'rotate' }
  | { kind: 'status'; status: number; body?: unknown }
  | { kind: 'network' }
  | { kind: 'other-tab-then'; status: number; pair: [string, string] }

export const AUTH_URL = 'http://auth.test'
export const DESK_URL = 'http://desk.test'

// A stand-in for both servers behind the transport seam. Every answer is delayed on the
// (fake) clock so that requests really overlap.
export class FakeService {
  readonly calls: SentCall[] = []
  latency = 10
  refreshMode: RefreshMode = { kind: 'rotate' }
  validAccess = new Set<string>()
  validWorkspace = new Set<string>()
  // Statuses returned by the API whatever the token, consumed one per call when set.
  forcedStatuses: number[] = []
  alwaysStatus: number | null = null
  membershipStatus = 200
  workspaceTokenFor = (orgId: string): string | null => fakeJwt({ org_id: orgId, n: this.issued++ })
  private issued = 0
  private generation = 1

  install(): void {
    transport.fetch = (input, init) => this.handle(input, init ?? {})
  }

  callsTo(fragment: string): SentCall[] {
    return this.calls.filter((c) => c.url.includes(fragment))
  }

  bearers(fragment: string): string[] {
    return this.callsTo(fragment).map((c) => (c.headers.get('Authorization') ?? '').replace(/^Bearer /, ''))
  }

  private respond(status: number, body?: unknown): Promise<Response> {
    const response = body === undefined ? new Response(null, { status }) : Response.json(body, { status })
    return new Promise((resolve) => setTimeout(() => resolve(response), this.latency))
  }

  private handle(url: string, init: RequestInit): Promise<Response> {
    const call: SentCall = {
      url,
      method: init.method ?? 'GET',
      headers: new Headers(init.headers),
      body: init.body,
      credentials: init.credentials,
    }
    this.calls.push(call)
    if (url === `${AUTH_URL}/api/auth/refresh`) return this.refresh()
    if (url.startsWith(`${DESK_URL}/api/auth/validate-user-details`)) return this.validate(call)
    return this.api(call)
  }

  private refresh(): Promise<Response> {
    const mode = this.refreshMode
    if (mode.kind === 'network') {
      return new Promise((_, reject) => setTimeout(() => reject(new TypeError('Failed to fetch')), this.latency))
    }
    if (mode.kind === 'status') return this.respond(mode.status, mode.body)
    if (mode.kind === 'other-tab-then') {
      localStorage.setItem('access_token', mode.pair[0])
      localStorage.setItem('refresh_token', mode.pair[1])
      this.validAccess.add(mode.pair[0])
      return this.respond(mode.status)
    }
    this.generation += 1
    const access = fakeJwt({ sub: 'u1', gen: this.generation })
    this.validAccess.add(access)
    return this.respond(200, { access_token: access, refresh_token: `refresh-${this.generation}` })
  }

  private bearer(call: SentCall): string {
    return (call.headers.get('Authorization') ?? '').replace(/^Bearer /, '')
  }

  private validate(call: SentCall): Promise<Response> {
    if (!this.validAccess.has(this.bearer(call))) return this.respond(401, { message: 'expired' })
    if (this.membershipStatus !== 200) return this.respond(this.membershipStatus, { token: 'refused-but-sent' })
    const orgId = new URL(call.url).searchParams.get('organization_id') ?? ''
    const token = this.workspaceTokenFor(orgId)
    if (token) this.validWorkspace.add(token)
    return this.respond(200, { token })
  }

  private api(call: SentCall): Promise<Response> {
    const forced = this.forcedStatuses.shift() ?? this.alwaysStatus
    if (forced !== null && forced !== undefined) return this.respond(forced, { message: 'forced' })
    const token = this.bearer(call)
    if (this.validWorkspace.has(token) || this.validAccess.has(token)) return this.respond(200, { ok: true, token })
    return this.respond(401, { message: 'expired' })
  }
}
