import { authUrl, clearTokens, navigate, refreshToken, transport } from '../api'

export const OAUTH_CLIENT_ID = 'queltesk-front'

export type SignOutStep = () => unknown

const steps: SignOutStep[] = []

// Parts that hold server-side state for this device (push registration, availability) undo it
// here; steps run in registration order and are never awaited.
export function registerSignOutStep(step: SignOutStep): () => void {
  steps.push(step)
  return () => {
    const at = steps.indexOf(step)
    if (at >= 0) steps.splice(at, 1)
  }
}

function runStep(step: SignOutStep): void {
  try {
    void Promise.resolve(step()).catch((err: unknown) => console.warn('[signout] step failed:', err))
  } catch (err) {
    console.warn('[signout] step failed:', err)
  }
}

// keepalive lets the request outlive the navigation that follows; its answer is ignored.
function postLogout(refresh: string | null): void {
  const body = new URLSearchParams({ client_id: OAUTH_CLIENT_ID })
  if (refresh) body.set('refresh_token', refresh)
  try {
    void transport
      .fetch(`${authUrl()}/oauth/logout`, {
        method: 'POST',
        body,
        credentials: 'include',
        redirect: 'manual',
        keepalive: true,
      })
      .catch(() => undefined)
  } catch {
    // A transport that throws synchronously still must not keep the user signed in.
  }
}

export function signOut(): Promise<void> {
  steps.slice().forEach(runStep)
  const refresh = refreshToken()
  clearTokens()
  postLogout(refresh)
  return navigate('/', { replace: true }).catch(() => undefined)
}
