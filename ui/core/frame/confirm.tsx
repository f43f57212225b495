import { useEffect, useRef, useSyncExternalStore } from 'react'
import { keepTabInside } from './focus-trap'

export interface ConfirmOptions {
  title?: string
  confirmText?: string
  cancelText?: string
  destructive?: boolean
}

interface Request extends Required<ConfirmOptions> {
  message: string
  resolve: (answer: boolean) => void
}

let pending: Request | null = null
const listeners = new Set<() => void>()

function publish(next: Request | null): void {
  pending = next
  listeners.forEach((listener) => listener())
}

function settle(answer: boolean): void {
  const request = pending
  publish(null)
  request?.resolve(answer)
}

// One shared dialog: a second request dismisses the first, which then counts as "no".
export function confirm(message: string, options: ConfirmOptions = {}): Promise<boolean> {
  if (pending) settle(false)
  return new Promise((resolve) => {
    publish({
      message,
      title: options.title ?? 'Are you sure?',
      confirmText: options.confirmText ?? 'Confirm',
      cancelText: options.cancelText ?? 'Cancel',
      destructive: options.destructive ?? false,
      resolve,
    })
  })
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function ConfirmHost() {
  const request = useSyncExternalStore(
    subscribe,
    () => pending,
    () => null,
  )
  const cancel = useRef<HTMLButtonElement>(null)
  useEffect(() => {
    if (request) cancel.current?.focus()
  }, [request])
  // Dismissing the host (leaving the frame) answers "no" rather than leaving a caller waiting.
  useEffect(() => () => settle(false), [])
  if (!request) return null
  return (
    <div className="dialog-backdrop" onMouseDown={() => settle(false)}>
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="confirm-title"
        aria-describedby="confirm-message"
        className="dialog"
        onMouseDown={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          if (e.key === 'Escape') settle(false)
          keepTabInside(e)
        }}
      >
        <h2 id="confirm-title">{request.title}</h2>
        <p id="confirm-message">{request.message}</p>
        <div className="dialog-actions">
          <button ref={cancel} type="button" className="button secondary" onClick={() => settle(false)}>
            {request.cancelText}
          </button>
          <button type="button" className={request.destructive ? 'button destructive' : 'button'} onClick={() => settle(true)}>
            {request.confirmText}
          </button>
        </div>
      </div>
    </div>
  )
}
