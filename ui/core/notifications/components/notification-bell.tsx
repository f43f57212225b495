import { useEffect, useRef, useState } from 'react'
import { cappedCount } from '../model/entry'
import { notificationCentre } from '../notification-centre'
import { useNotifications } from '../use-notifications'
import { NotificationList } from './notification-list'
import { ToastStack } from './toast-stack'
import './notifications.css'

// Fills the frame's bell place; the toast stack rides along so every workspace page has it.
export function NotificationBell({ nickname }: { nickname: string }) {
  const { entries, unread, toasts } = useNotifications()
  const [open, setOpen] = useState(false)
  const [openedAt, setOpenedAt] = useState(0)
  const box = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (!open) return
    const onDown = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false)
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false)
    }
    document.addEventListener('pointerdown', onDown)
    document.addEventListener('keydown', onKey)
    return () => {
      document.removeEventListener('pointerdown', onDown)
      document.removeEventListener('keydown', onKey)
    }
  }, [open])
  const toggle = () => {
    if (!open) {
      setOpenedAt(Date.now())
      void notificationCentre.load(nickname)
    }
    setOpen(!open)
  }
  return (
    <div className="notification-bell" ref={box}>
      <button type="button" className="icon-button" aria-label="Notifications" aria-expanded={open} onClick={toggle}>
        {/* Drawn, not an emoji: desktops without a colour emoji font would show an empty box. */}
        <svg
          aria-hidden="true"
          width="18"
          height="18"
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          strokeWidth="2"
          strokeLinecap="round"
          strokeLinejoin="round"
        >
          <path d="M18 8a6 6 0 0 0-12 0c0 7-3 9-3 9h18s-3-2-3-9" />
          <path d="M13.7 21a2 2 0 0 1-3.4 0" />
        </svg>
        {unread > 0 ? <span className="bell-badge">{cappedCount(unread, 9)}</span> : null}
      </button>
      {open ? <NotificationList entries={entries} unread={unread} nickname={nickname} now={openedAt} onClose={() => setOpen(false)} /> : null}
      <ToastStack toasts={toasts} nickname={nickname} />
    </div>
  )
}
