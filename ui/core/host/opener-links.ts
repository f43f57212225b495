import { insideHost } from './bridge'
import { invoke } from './invoke'

const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:'])

export function isExternalScheme(url: string): boolean {
  try {
    return EXTERNAL_SCHEMES.has(new URL(url).protocol)
  } catch {
    return false
  }
}

// Opens with the desktop's default application; a browser window is the fallback.
export async function openExternalUrl(url: string): Promise<void> {
  try {
    await invoke('plugin:opener|open_url', { url })
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer')
  }
}

export interface LinkClick {
  button: number
  metaKey: boolean
  altKey: boolean
  ctrlKey: boolean
  shiftKey: boolean
  defaultPrevented: boolean
}

// A plain left click that would open a new window (target _blank, Ctrl or Shift) on one of the
// four schemes leaves the web view for the system's application.
export function opensExternally(click: LinkClick, target: string, href: string): boolean {
  if (click.button !== 0 || click.metaKey || click.altKey || click.defaultPrevented) return false
  if (target !== '_blank' && !click.ctrlKey && !click.shiftKey) return false
  return isExternalScheme(href)
}

// Inside the host only; returns the function that removes the interception.
export function interceptExternalLinks(root: Document = document): () => void {
  if (!insideHost()) return () => undefined
  const onClick = (event: MouseEvent) => {
    const anchor = event.target instanceof Element ? event.target.closest('a[href]') : null
    if (!(anchor instanceof HTMLAnchorElement)) return
    if (!opensExternally(event, anchor.target, anchor.href)) return
    event.preventDefault()
    void openExternalUrl(anchor.href)
  }
  root.addEventListener('click', onClick)
  return () => root.removeEventListener('click', onClick)
}
