import { insideHost } from './bridge'

export type PlatformKind = 'Desktop' | 'Web' | 'iOS' | 'Android'

// Inside the host the user agent tells phones and tablets from the desktop; a plain browser is
// always "Web", whatever device it runs on.
export function platformKindFor(hosted: boolean, userAgent: string): PlatformKind {
  if (!hosted) return 'Web'
  if (/android/i.test(userAgent)) return 'Android'
  if (/iphone|ipad|ipod/i.test(userAgent)) return 'iOS'
  return 'Desktop'
}

export function platformKind(): PlatformKind {
  const ua = typeof navigator === 'undefined' ? '' : navigator.userAgent
  return platformKindFor(insideHost(), ua)
}
