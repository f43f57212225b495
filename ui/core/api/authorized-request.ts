import { requestHeaders, withBearer } from './headers'
import { belongsToAnotherWorkspace } from './jwt'
import { renewAndResend, resendWithWorkspaceToken } from './renewal'
import { currentWorkspaceId } from './route'
import { accessToken, dropWorkspaceToken, refreshToken, workspaceToken } from './tokens'
import { transport } from './transport'

function queryWorkspaceId(url: string): string | null {
  try {
    const value = new URL(url, 'http://relative.invalid/').searchParams.get('organization_id')
    return value && value.trim() !== '' ? value : null
  } catch {
    return null
  }
}

export function targetWorkspaceId(url: string): string | null {
  return queryWorkspaceId(url) ?? currentWorkspaceId()
}

// Never throws for an HTTP status: the caller reads status and body.
export async function authorizedRequest(url: string, init: RequestInit = {}): Promise<Response> {
  const headers = requestHeaders(init)
  const target = targetWorkspaceId(url)
  if (target && belongsToAnotherWorkspace(workspaceToken(), target)) dropWorkspaceToken()
  // The renewal compares against the token this request carried, so a 401 that lands after
  // another request already renewed reuses that renewal.
  const sentAccess = accessToken()
  const first = await transport.fetch(url, withBearer(init, headers, workspaceToken() ?? sentAccess))
  const sent = { url, init, headers, first }
  if (first.status === 401 && accessToken() && refreshToken()) return renewAndResend(sent, sentAccess)
  if (first.status === 403 && !workspaceToken()) return resendWithWorkspaceToken(sent, target)
  return first
}
