import { Button, Group, Overlay, Paper, Text, Title } from '@mantine/core'
import { useEffect, useRef, useSyncExternalStore, type KeyboardEvent, type MouseEvent } from 'react'
import { i18n } from '../i18n/i18n'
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
      title: options.title ?? i18n.t('confirm.title', { ns: 'core' }),
      confirmText: options.confirmText ?? i18n.t('confirm.ok', { ns: 'core' }),
      cancelText: options.cancelText ?? i18n.t('confirm.cancel', { ns: 'core' }),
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
    <Overlay fixed zIndex={500} backgroundOpacity={0.4} onMouseDown={() => settle(false)} center className="dialog-overlay">
      <Paper
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="confirm-title"
        aria-describedby="confirm-message"
        className="dialog"
        shadow="lg"
        radius="md"
        p="lg"
        withBorder
        onMouseDown={(e: MouseEvent) => e.stopPropagation()}
        onKeyDown={(e: KeyboardEvent<HTMLDivElement>) => {
          if (e.key === 'Escape') settle(false)
          keepTabInside(e)
        }}
      >
        <Title order={2} size="h4" id="confirm-title">
          {request.title}
        </Title>
        <Text id="confirm-message" mt="xs">
          {request.message}
        </Text>
        <Group justify="flex-end" mt="lg" gap="sm">
          <Button ref={cancel} variant="default" onClick={() => settle(false)}>
            {request.cancelText}
          </Button>
          <Button
            color={request.destructive ? 'red.8' : undefined}
            className={request.destructive ? 'destructive' : undefined}
            onClick={() => settle(true)}
          >
            {request.confirmText}
          </Button>
        </Group>
      </Paper>
    </Overlay>
  )
}
