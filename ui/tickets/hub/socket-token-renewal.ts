import { accessToken, dropWorkspaceToken, refresh, refreshToken, socketToken, tokenClaims } from '../../core'

const MARGIN_S = 5

function expired(token: string, nowMs: number): boolean {
  const exp = tokenClaims(token)?.['exp']
  return typeof exp === 'number' && exp - MARGIN_S <= nowMs / 1000
}

async function renewed(): Promise<string> {
  try {
    await refresh(accessToken())
    // The workspace token is as old as the access token was; the service takes a member's access token.
    dropWorkspaceToken()
  } catch {
    // The handshake will be refused and the reconnect schedule goes on; requests elsewhere handle sign-in.
  }
  return socketToken()
}

// A window that slept past its token's lifetime would otherwise retry with a token the service refuses
// until some other request happened to renew it.
export function socketTokenForConnect(now: () => number = Date.now): string | Promise<string> {
  const token = socketToken()
  if (!token || !expired(token, now()) || !refreshToken()) return token
  return renewed()
}
