import { isAuthenticationError } from './errors'
import { redirectToSignIn } from './redirect'
import { refresh } from './refresh'
import { accessToken, refreshToken, saveWorkspaceToken } from './tokens'
import { transport } from './transport'
import { workspaceRecord, type WorkspaceRecord } from './workspace-records'

export interface MembershipResult {
  status: number
  body: unknown
}

const inFlight = new Map<string, Promise<MembershipResult>>()

function membershipUrl(serverUrl: string, workspaceId: string): string {
  return `${serverUrl}/api/auth/validate-user-details?organization_id=${encodeURIComponent(workspaceId)}`
}

async function call(url: string, token: string): Promise<Response> {
  return transport.fetch(url, { headers: { Accept: 'application/json', Authorization: `Bearer ${token}` } })
}

async function validate(serverUrl: string, workspaceId: string, given?: string | null): Promise<MembershipResult> {
  const token = given || accessToken()
  if (!token) return { status: 401, body: null }
  const url = membershipUrl(serverUrl, workspaceId)
  let response = await call(url, token)
  if (response.status === 401 && accessToken() && refreshToken()) {
    response = await call(url, await refresh(token))
  }
  const body: unknown = await response.json().catch(() => null)
  const issued = (body as Record<string, unknown> | null)?.['token']
  if (response.ok && typeof issued === 'string' && issued !== '') saveWorkspaceToken(issued)
  return { status: response.status, body }
}

// At most one validation per workspace id; concurrent callers share its result.
export function validateMembership(record: Pick<WorkspaceRecord, 'id' | 'server_url'>, token?: string | null): Promise<MembershipResult> {
  const pending = inFlight.get(record.id)
  if (pending) return pending
  const started = validate(record.server_url, record.id, token).finally(() => {
    inFlight.delete(record.id)
  })
  inFlight.set(record.id, started)
  return started
}

const NULL_BODY_STATUSES = new Set([101, 204, 205, 304])

function asResponse(result: MembershipResult): Response {
  const hasBody = !NULL_BODY_STATUSES.has(result.status) && result.body !== null && result.body !== undefined
  return new Response(hasBody ? JSON.stringify(result.body) : null, {
    status: result.status,
    headers: hasBody ? { 'Content-Type': 'application/json' } : {},
  })
}

// The workspace shell's form: a response object, and a finished sign-in sends the user to sign in.
export async function validateWorkspaceMembership(nickname: string, workspaceId: string): Promise<Response> {
  const serverUrl = workspaceRecord(nickname)?.server_url ?? ''
  try {
    return asResponse(await validateMembership({ id: workspaceId, server_url: serverUrl }))
  } catch (err) {
    if (!isAuthenticationError(err)) throw err
    redirectToSignIn()
    return new Response(null, { status: 401 })
  }
}
