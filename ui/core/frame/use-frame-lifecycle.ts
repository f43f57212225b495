import { useEffect, useRef } from 'react'
import { catalogueReady } from '../i18n'
import { runFirstOpen, runFrameLeft, runPageVisible, runWorkspaceEntry } from './frame-hooks'

function isToggleKey(event: KeyboardEvent): boolean {
  return (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'k'
}

// Page-wide listeners live as long as the frame: Ctrl+K / Cmd+K, the page becoming visible
// again and the network coming back.
function usePageListeners(onToggleSearch: () => void): void {
  const toggle = useRef(onToggleSearch)
  useEffect(() => {
    toggle.current = onToggleSearch
  })
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isToggleKey(event)) return
      event.preventDefault()
      toggle.current()
    }
    const onVisible = () => {
      if (document.visibilityState === 'visible') runPageVisible()
    }
    window.addEventListener('keydown', onKey)
    document.addEventListener('visibilitychange', onVisible)
    const onOnline = () => runPageVisible()
    window.addEventListener('online', onOnline)
    return () => {
      window.removeEventListener('keydown', onKey)
      document.removeEventListener('visibilitychange', onVisible)
      window.removeEventListener('online', onOnline)
    }
  }, [])
}

// Runs the frame's hooks: first open once, workspace entry whenever the route's nickname changes.
export function useFrameLifecycle(nickname: string, onFirstOpen: () => void, onToggleSearch: () => void): void {
  const served = useRef<string | null>(null)
  const opened = useRef(false)
  const firstOpen = useRef(onFirstOpen)
  useEffect(() => {
    firstOpen.current = onFirstOpen
  })
  usePageListeners(onToggleSearch)
  // A frame that comes back enters its workspace afresh.
  useEffect(
    () => () => {
      served.current = null
      runFrameLeft()
    },
    [],
  )
  useEffect(() => {
    let live = true
    void catalogueReady().then(() => {
      if (!live || served.current === nickname) return
      const previous = served.current
      served.current = nickname
      const first = !opened.current
      opened.current = true
      if (first) runFirstOpen()
      runWorkspaceEntry({ nickname, previous })
      if (first) firstOpen.current()
    })
    return () => {
      live = false
    }
  }, [nickname])
}
