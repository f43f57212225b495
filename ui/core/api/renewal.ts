import { isAuthenticationError } from './errors'
import { withBearer } from './headers'
import { belongsToAnotherWorkspace } from './jwt'
import { redirectToSignIn } from './redirect'
import { refresh } from './refresh'
import { dropWorkspaceToken } from './tokens'
import { transport } from './transport'
import { obtainWorkspaceToken } from './workspace-token'

export interface SentRequest {
  url: string
  init: RequestInit
  headers: Headers
  first: Response
}

// After a 401: renew the sign-in, re-obtain the workspace token and resend once. When renewal
// fails the first response stands; a finished sign-in also sends the user to sign in.
export async function renewAndResend(sent: SentRequest, sentAccess: string | null, nickname?: string): Promise<Response> {
  let fresh: string
  try {
    fresh = await refresh(sentAccess)
  } catch (err) {
    if (isAuthenticationError(err)) redirectToSignIn()
    return sent.first
  }
  dropWorkspaceToken()
  const scoped = await obtainWorkspaceToken(fresh, nickname)
  return transport.fetch(sent.url, withBearer(sent.init, sent.headers, scoped ?? fresh))
}

// After a 403 without a workspace token: obtain one and resend once with it.
export async function resendWithWorkspaceToken(sent: SentRequest, target: string | null, nickname?: string): Promise<Response> {
  const scoped = await obtainWorkspaceToken(null, nickname)
  if (!scoped || (target && belongsToAnotherWorkspace(scoped, target))) return sent.first
  return transport.fetch(sent.url, withBearer(sent.init, sent.headers, scoped))
}
