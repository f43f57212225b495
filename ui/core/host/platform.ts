import { insideHost } from './bridge'

export type PlatformKind = 'Desktop' | 'Web' | 'iOS' | 'Android'

// Inside the host the user agent tells phones and tablets from the desktop; a plain browser is
// always "Web", whatever device it runs on.
// iPads report a desktop Mac user agent; only their touch screen gives them away.
export function platformKindFor(hosted: boolean, userAgent: string, touchPoints = 0): PlatformKind {
  if (!hosted) return 'Web'
  if (/android/i.test(userAgent)) return 'Android'
  if (/iphone|ipad|ipod/i.test(userAgent)) return 'iOS'
  if (/macintosh/i.test(userAgent) && touchPoints > 1) return 'iOS'
  return 'Desktop'
}

export function platformKind(): PlatformKind {
  if (typeof navigator === 'undefined') return platformKindFor(insideHost(), '')
  return platformKindFor(insideHost(), navigator.userAgent, navigator.maxTouchPoints)
}
