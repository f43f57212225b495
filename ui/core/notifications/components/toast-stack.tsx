import { Notification } from '@mantine/core'
import type { KeyboardEvent } from 'react'
import { createPortal } from 'react-dom'
import { useT } from '../../i18n/language'
import { UserText } from '../../i18n/user-text'
import type { Toast } from '../notification-centre'
import { notificationCentre } from '../notification-centre'

const KIND_COLOURS = { info: 'blue', success: 'green', warning: 'yellow', error: 'red' } as const

function openTicket(nickname: string, toast: Toast): void {
  // A full page load, so the ticket opens fresh whatever screen was showing.
  if (toast.ticketId) location.assign(`/${nickname}/tickets/${toast.ticketId}`)
}

function Card({ toast, nickname }: { toast: Toast; nickname: string }) {
  const t = useT()
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target === event.currentTarget) openTicket(nickname, toast)
  }
  return (
    <Notification
      className={`toast ${toast.kind}`}
      data-ticket={toast.ticketId ? true : undefined}
      color={KIND_COLOURS[toast.kind as keyof typeof KIND_COLOURS] ?? 'blue'}
      role="status"
      tabIndex={0}
      withBorder
      title={
        <span className="toast-title">
          <UserText>{toast.title}</UserText>
        </span>
      }
      closeButtonProps={{
        'aria-label': t('toast.dismiss'),
        onClick: (event: React.MouseEvent) => {
          event.stopPropagation()
          notificationCentre.dismissToast(toast.id)
        },
      }}
      onClick={() => openTicket(nickname, toast)}
      onKeyDown={onKey}
    >
      {toast.body ? (
        <span className="toast-body">
          <UserText>{toast.body}</UserText>
        </span>
      ) : null}
    </Notification>
  )
}

// Under the header's controls at the top right (top left in right-to-left), newest at the bottom.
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
