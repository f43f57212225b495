import { authUrl, insideHost, OAUTH_CLIENT_ID } from '../../core'
import { challengeFor, newState, newVerifier } from './pkce'
import { flowStore, purgePending, savePending } from './pending-sign-in'
import { redirectUri, SCOPE } from './sign-in-settings'

export interface StartedSignIn {
  url: string
  state: string
}

export async function startSignIn(next: string | null = null, now: number = Date.now()): Promise<StartedSignIn> {
  const hosted = insideHost()
  const verifier = newVerifier()
  const challenge = await challengeFor(verifier)
  const state = newState()
  const store = flowStore(hosted)
  purgePending(store, hosted, now)
  savePending(store, state, { verifier, next, createdAt: now })
  const query = new URLSearchParams({
    response_type: 'code',
    client_id: OAUTH_CLIENT_ID,
    redirect_uri: redirectUri(hosted),
    state,
    scope: SCOPE,
    code_challenge: challenge,
    code_challenge_method: 'S256',
  })
  return { url: `${authUrl()}/oauth/authorize?${query.toString()}`, state }
}
