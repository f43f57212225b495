import { useEffect, useLayoutEffect, useRef } from 'react'

/**
 * A window key handler that always judges a key by the latest render: it is registered once and
 * reads the newest handler, so a key pressed right after a dialog closed or the cursor moved never
 * meets the handler of the render before.
 */
export function useWindowKeys(handler: (e: KeyboardEvent) => void): void {
  const latest = useRef(handler)
  useLayoutEffect(() => {
    latest.current = handler
  })
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => latest.current(e)
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])
}
