export const MISSING_CODE_OR_STATE = 'Missing code or state on callback URL'
export const STATE_UNKNOWN = 'Login state expired or unknown — please try again'
export const TOOK_TOO_LONG = 'Login took too long — please try again'
export const LOADING_PROFILE = 'Loading your profile…'
export const CHOOSING_WORKSPACE = 'Choosing your workspace…'
export const SIGN_IN_FAILED = 'Sign-in failed'

export function authorizationFailed(error: string, description: string | null): string {
  return `Authorization failed: ${error}${description ? ` — ${description}` : ''}`
}

export function tokenExchangeFailed(status: number): string {
  return `Token exchange failed (${status})`
}

export function messageOf(err: unknown, fallback: string): string {
  return err instanceof Error && err.message ? err.message : fallback
}
