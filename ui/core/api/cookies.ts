export const COOKIE_MAX_AGE = 2592000

export function cookieString(name: string, value: string, maxAge: number, secure: boolean): string {
  return `${name}=${encodeURIComponent(value)}; path=/; max-age=${maxAge}; SameSite=Lax${secure ? '; Secure' : ''}`
}

function pageIsHttps(): boolean {
  return typeof location !== 'undefined' && location.protocol === 'https:'
}

export function writeCookie(name: string, value: string): void {
  if (typeof document === 'undefined') return
  document.cookie = cookieString(name, value, COOKIE_MAX_AGE, pageIsHttps())
}

export function expireCookie(name: string): void {
  if (typeof document === 'undefined') return
  document.cookie = cookieString(name, '', 0, pageIsHttps())
}
