import { invoke, listen, platformKind, type HostEvent } from '../../core'
import { callbackParams } from './callback-url'
import { completeSignIn } from './complete-sign-in'
import { setSignInError } from './sign-in-error'
import { messageOf, signInText } from './sign-in-texts'

export const DEEP_LINK_EVENT = 'deep-link://new-url'

function urlsIn(payload: unknown): string[] {
  if (typeof payload === 'string') return [payload]
  return Array.isArray(payload) ? payload.filter((u): u is string => typeof u === 'string') : []
}

export interface DeepLinkCompletion {
  handle(url: string): Promise<void>
  start(): Promise<void>
}

export function createDeepLinkCompletion(): DeepLinkCompletion {
  // The same link can arrive at launch and as an event: each is completed once per run.
  const handled = new Set<string>()
  let started = false

  function handle(url: string): Promise<void> {
    const params = callbackParams(url)
    if (!params || handled.has(url)) return Promise.resolve()
    handled.add(url)
    setSignInError(null)
    return completeSignIn(params).catch((err: unknown) => {
      setSignInError(messageOf(err, signInText('failed')))
    })
  }

  async function subscribe(): Promise<void> {
    try {
      await listen(DEEP_LINK_EVENT, (event: HostEvent) => {
        urlsIn(event.payload).forEach((url) => void handle(url))
      })
    } catch (err) {
      console.warn('[oauth] deep-link callback unavailable:', err)
      return
    }
    try {
      const current = await invoke<unknown>('plugin:deep-link|get_current')
      await Promise.all(urlsIn(current).map(handle))
    } catch (err) {
      console.info('[oauth] no launch deep link:', err)
    }
  }

  return {
    handle,
    start() {
      if (started || platformKind() === 'Web') return Promise.resolve()
      started = true
      return subscribe()
    },
  }
}

// The one instance of the running interface, started by the root layout.
export const deepLinks = createDeepLinkCompletion()
