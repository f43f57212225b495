import {
  accountApi,
  authUrl,
  insideHost,
  listWorkspaces,
  navigate,
  OAUTH_CLIENT_ID,
  saveTokens,
  setCurrentUser,
  transport,
  type UserRecord,
} from '../../core'
import { openWorkspace, safeNext } from './open-workspace'
import { flowStore, isExpired, takePending } from './pending-sign-in'
import { redirectUri } from './sign-in-settings'
import { authorizationFailed, signInText, tokenExchangeFailed } from './sign-in-texts'

export type Progress = (text: string) => void

type Json = Record<string, unknown>

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null
}

async function readJson(response: Response): Promise<Json> {
  const body: unknown = await response.json().catch(() => null)
  return body !== null && typeof body === 'object' && !Array.isArray(body) ? (body as Json) : {}
}

async function exchangeCode(code: string, verifier: string, hosted: boolean): Promise<{ access: string; refresh: string }> {
  const body = new URLSearchParams({
    grant_type: 'authorization_code',
    code,
    redirect_uri: redirectUri(hosted),
    client_id: OAUTH_CLIENT_ID,
    code_verifier: verifier,
  })
  const response = await transport.fetch(`${authUrl()}/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' },
    body,
  })
  const answer = await readJson(response)
  const access = text(answer['access_token'])
  const refresh = text(answer['refresh_token'])
  // A success without both tokens cannot sign anyone in.
  if (response.ok && access && refresh) return { access, refresh }
  throw new Error(text(answer['error_description']) ?? text(answer['error']) ?? tokenExchangeFailed(response.status))
}

function userFields(source: Json): UserRecord {
  const pick = (key: string) => (typeof source[key] === 'string' ? (source[key] as string) : '')
  const user = { id: pick('id'), first_name: pick('first_name'), last_name: pick('last_name'), username: pick('username'), email: pick('email') }
  return user as UserRecord
}

// A failed profile request does not stop the sign-in.
async function loadUser(): Promise<void> {
  try {
    const response = await accountApi.currentUser()
    if (!response.ok) return
    const body = await readJson(response)
    const data = body['data']
    const source = data !== null && typeof data === 'object' && !Array.isArray(data) ? (data as Json) : body
    setCurrentUser(userFields(source))
  } catch {
    // Shown later from the token's claims.
  }
}

export async function completeSignIn(params: URLSearchParams, onProgress: Progress = () => undefined): Promise<void> {
  const error = params.get('error')
  // The right password for an address not yet confirmed: the mailed code signs the person in instead.
  const unverified = error === 'email_not_verified' && params.get('state') ? takePending(flowStore(insideHost()), params.get('state') ?? '') : null
  if (unverified) {
    const query = new URLSearchParams({ email: params.get('email') ?? '', user_id: params.get('user_id') ?? '', type: 'login' })
    const next = safeNext(typeof unverified.next === 'string' ? unverified.next : null)
    if (next) query.set('next', next)
    await navigate(`/otp?${query.toString()}`)
    return
  }
  if (error) throw new Error(authorizationFailed(error, params.get('error_description')))
  const code = params.get('code')
  const state = params.get('state')
  if (!code || !state) throw new Error(signInText('missingCodeOrState'))
  const hosted = insideHost()
  const pending = takePending(flowStore(hosted), state)
  if (!pending) throw new Error(signInText('stateUnknown'))
  if (hosted && isExpired(pending, Date.now())) throw new Error(signInText('tookTooLong'))
  if (typeof pending.verifier !== 'string') throw new Error(signInText('stateUnknown'))
  const pair = await exchangeCode(code, pending.verifier, hosted)
  saveTokens(pair.access, pair.refresh)
  onProgress(signInText('loadingProfile'))
  await loadUser()
  onProgress(signInText('choosingWorkspace'))
  const workspaces = await listWorkspaces()
  const first = workspaces?.[0]
  const next = typeof pending.next === 'string' ? pending.next : null
  // Someone invited before they belong anywhere comes back to the invitation, not to creation.
  if (!first) {
    await navigate(safeNext(next) ?? '/organization/create')
    return
  }
  await openWorkspace(first, next)
}
