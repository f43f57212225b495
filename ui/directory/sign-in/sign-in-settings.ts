import { authUrl, insideHost } from '../../core'

export const APP_SCHEME = 'io.quelt.queltdesk'
export const HOST_REDIRECT_URI = `${APP_SCHEME}://oauth/callback`
export const SCOPE = 'openid profile'

export function redirectUri(hosted: boolean = insideHost()): string {
  return hosted ? HOST_REDIRECT_URI : `${location.origin}/auth/callback`
}

export function authHostName(): string {
  try {
    return new URL(authUrl()).hostname
  } catch {
    return authUrl()
  }
}
