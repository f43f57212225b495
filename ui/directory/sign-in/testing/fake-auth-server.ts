import { transport } from '../../../core'
import { challengeFor } from '../pkce'

export const AUTH = 'http://auth.test'
export const DEMO = { id: 'w-demo', nick_name: 'demo', name: 'Demo Support', server_url: 'http://desk.test' }

export interface TokenAnswer {
  status: number
  body: unknown
}

// The authentication server's side of sign-in: it remembers the challenge of each authorize URL
// and issues tokens only to the matching verifier, like the real one.
export class FakeAuthServer {
  readonly requests: { url: string; init: RequestInit }[] = []
  workspaces: unknown = [DEMO]
  userStatus = 200
  tokenAnswer: TokenAnswer | null = null
  private challenges = new Map<string, string>()
  private issued = 0

  install(): void {
    transport.fetch = (url, init = {}) => this.handle(url, init)
  }

  authorized(authorizeUrl: string): string {
    const query = new URL(authorizeUrl).searchParams
    const code = `code-${this.challenges.size + 1}`
    this.challenges.set(code, query.get('code_challenge') ?? '')
    return code
  }

  tokenPosts(): URLSearchParams[] {
    return this.requests.filter((r) => r.url.endsWith('/oauth/token')).map((r) => new URLSearchParams(String(r.init.body)))
  }

  private async handle(url: string, init: RequestInit): Promise<Response> {
    this.requests.push({ url, init })
    const path = url.slice(AUTH.length)
    if (path === '/oauth/token') return this.token(new URLSearchParams(String(init.body)))
    if (path === '/api/auth/user') {
      return Response.json(
        { data: { id: 'u1', first_name: 'Ada', last_name: 'Admin', username: 'admin', email: 'admin@demo.test', role: 'x' } },
        { status: this.userStatus },
      )
    }
    if (path.startsWith('/api/organization/app/')) return Response.json(this.workspaces)
    if (path === '/oauth/logout') return new Response(null, { status: 302 })
    return new Response(null, { status: 404 })
  }

  private async token(form: URLSearchParams): Promise<Response> {
    if (this.tokenAnswer) return Response.json(this.tokenAnswer.body, { status: this.tokenAnswer.status })
    const expected = this.challenges.get(form.get('code') ?? '')
    const verifier = form.get('code_verifier') ?? ''
    if (!expected || expected !== (await challengeFor(verifier))) {
      return Response.json({ error: 'invalid_grant', error_description: 'PKCE verification failed' }, { status: 400 })
    }
    this.issued += 1
    return Response.json({ access_token: `access-${this.issued}`, refresh_token: `refresh-${this.issued}` })
  }
}
