import { useEffect } from 'react'
import { accessToken, authUrl, redirectToSignIn, transport } from '../api'
import { insideHost } from '../host'

export const SESSION_CHECK_MS = 60_000

// In a plain browser the sign-in can end elsewhere (another tab, the service); ask now and then.
async function checkSession(): Promise<void> {
  if (!accessToken()) return
  try {
    const response = await transport.fetch(`${authUrl()}/api/auth/session`, {
      credentials: 'include',
      cache: 'no-store',
      headers: { Accept: 'application/json' },
    })
    if (response.status === 401) redirectToSignIn()
  } catch {
    // Offline: the next check decides.
  }
}

export function useWebSessionCheck(): void {
  useEffect(() => {
    if (insideHost()) return
    const timer = setInterval(() => void checkSession(), SESSION_CHECK_MS)
    const onVisible = () => {
      if (document.visibilityState === 'visible') void checkSession()
    }
    document.addEventListener('visibilitychange', onVisible)
    return () => {
      clearInterval(timer)
      document.removeEventListener('visibilitychange', onVisible)
    }
  }, [])
}
