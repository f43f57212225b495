import { authUrl } from './config'
import { AuthenticationError, TransientRefreshError } from './errors'
import { accessToken, refreshToken, saveTokens } from './tokens'
import { transport } from './transport'

let inFlight: Promise<string> | null = null

function isText(value: unknown): value is string {
  return typeof value === 'string' && value !== ''
}

async function renew(): Promise<string> {
  const sentRefresh = refreshToken()
  if (!sentRefresh) throw new AuthenticationError('no refresh token')
  let response: Response
  try {
    response = await transport.fetch(`${authUrl()}/api/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify({ refresh_token: sentRefresh }),
      credentials: 'include',
    })
  } catch {
    throw new TransientRefreshError('network')
  }
  if (response.ok) {
    const body: unknown = await response.json().catch(() => null)
    const pair = (body ?? {}) as Record<string, unknown>
    if (!isText(pair['access_token']) || !isText(pair['refresh_token'])) {
      throw new TransientRefreshError('malformed refresh response')
    }
    saveTokens(pair['access_token'], pair['refresh_token'])
    return pair['access_token']
  }
  if (response.status === 401 || response.status === 403) {
    // Another tab sharing the store may have renewed with the same refresh token first.
    const storedAccess = accessToken()
    const storedRefresh = refreshToken()
    if (storedAccess && storedRefresh && storedRefresh !== sentRefresh) return storedAccess
    throw new AuthenticationError('refresh rejected')
  }
  throw new TransientRefreshError(`refresh failed with ${response.status}`)
}

// One renewal at a time for the whole interface. A caller whose failed token is no longer the
// stored one arrived after a renewal and gets the stored token without another round trip.
export function refresh(failedToken?: string | null): Promise<string> {
  const stored = accessToken()
  if (failedToken && stored && stored !== failedToken) return Promise.resolve(stored)
  if (!inFlight) {
    inFlight = renew().finally(() => {
      inFlight = null
    })
  }
  return inFlight
}
