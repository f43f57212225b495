import { isAuthenticationError } from './errors'
import { withBearer } from './headers'
import { redirectToSignIn } from './redirect'
import { refresh } from './refresh'
import { renewAndResend, resendWithWorkspaceToken } from './renewal'
import { socketToken } from './socket-token'
import { accessToken, refreshToken, workspaceToken } from './tokens'
import { transport } from './transport'

// The user's access token alone, no JSON headers, no renewal.
export function accessTokenRequest(url: string, init: RequestInit = {}): Promise<Response> {
  return transport.fetch(url, withBearer(init, new Headers(init.headers), accessToken()))
}

// The access token with only an Accept header; a 401 renews once and resends.
export async function acceptJsonRequest(url: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers)
  headers.set('Accept', 'application/json')
  const sent = accessToken()
  const first = await transport.fetch(url, withBearer(init, headers, sent))
  if (first.status !== 401 || !refreshToken()) return first
  let fresh: string
  try {
    fresh = await refresh(sent)
  } catch (err) {
    if (isAuthenticationError(err)) redirectToSignIn()
    return first
  }
  return transport.fetch(url, withBearer(init, headers, fresh))
}

// Multipart upload on the socket token; renewals re-obtain the token of `nickname`'s workspace.
export async function uploadRequest(nickname: string, url: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers)
  headers.delete('Content-Type')
  const sentAccess = accessToken()
  const first = await transport.fetch(url, withBearer(init, headers, socketToken() || null))
  const sent = { url, init, headers, first }
  if (first.status === 401 && refreshToken()) return renewAndResend(sent, sentAccess, nickname)
  if (first.status === 403 && !workspaceToken()) return resendWithWorkspaceToken(sent, null, nickname)
  return first
}
