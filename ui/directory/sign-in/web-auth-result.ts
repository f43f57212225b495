import { deepLinks } from './deep-link-completion'
import { APP_SCHEME } from './sign-in-settings'

export type WebAuthOutcome = 'callback' | 'cancelled' | 'waiting'

// The phone sign-in sheet ends on the callback URL, or reports that it was closed.
export function handleWebAuthResult(result: unknown): WebAuthOutcome {
  const record = result !== null && typeof result === 'object' ? (result as Record<string, unknown>) : {}
  const url = record['url']
  if (typeof url === 'string' && url.toLowerCase().startsWith(`${APP_SCHEME}:`)) {
    void deepLinks.handle(url)
    return 'callback'
  }
  return record['canceled'] === true ? 'cancelled' : 'waiting'
}
