import { APP_SCHEME } from './sign-in-settings'

// The query of a sign-in callback deep link, or null for any other URL.
export function callbackParams(url: string): URLSearchParams | null {
  let parsed: URL
  try {
    parsed = new URL(url)
  } catch {
    return null
  }
  if (parsed.protocol !== `${APP_SCHEME}:` || parsed.host !== 'oauth' || parsed.pathname !== '/callback') return null
  return parsed.searchParams
}
