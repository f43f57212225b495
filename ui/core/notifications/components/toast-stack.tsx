import type { KeyboardEvent } from 'react'
import { createPortal } from 'react-dom'
import type { Toast } from '../notification-centre'
import { notificationCentre } from '../notification-centre'

function openTicket(nickname: string, toast: Toast): void {
  // A full page load, so the ticket opens fresh whatever screen was showing.
  if (toast.ticketId) location.assign(`/${nickname}/tickets/${toast.ticketId}`)
}

function Card({ toast, nickname }: { toast: Toast; nickname: string }) {
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target === event.currentTarget) openTicket(nickname, toast)
  }
  return (
    <div className={`toast ${toast.kind}`} role="status" tabIndex={0} onClick={() => openTicket(nickname, toast)} onKeyDown={onKey}>
      <strong className="toast-title">{toast.title}</strong>
      {toast.body ? <span className="toast-body">{toast.body}</span> : null}
      <button
        type="button"
        className="toast-close"
        aria-label="Dismiss"
        onClick={(event) => {
          event.stopPropagation()
          notificationCentre.dismissToast(toast.id)
        }}
      >
        ×
      </button>
    </div>
  )
}

export function ToastStack({ toasts, nickname }: { toasts: readonly Toast[]; nickname: string }) {
  if (typeof document === 'undefined') return null
  return createPortal(
    <div className="toast-stack" aria-live="polite">
      {toasts.map((toast) => (
        <Card key={toast.id} toast={toast} nickname={nickname} />
      ))}
    </div>,
    document.body,
  )
}
