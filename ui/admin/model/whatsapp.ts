// The WhatsApp webhook page's rules: what the bot did with a message, and how a refused
// call reads. Texts are message keys of the admin catalogue with their values.

import type { IncomingMessage, WebhookStatus } from './integration'

/** A catalogue key with what fills it, or a text shown as it comes. */
export type Label = { key: string; values?: Record<string, string | number> } | { text: string }

const REPLY_STATUSES = ['sent', 'no_reply', 'refused', 'invalid', 'superseded', 'sending', 'unknown', 'retry', 'unrouted']

export function replyStatusLabel(message: Pick<IncomingMessage, 'reply_status' | 'processed_at'>): Label {
  const status = message.reply_status
  if (status) return REPLY_STATUSES.includes(status) ? { key: `whatsapp.reply.${status}` } : { text: status }
  return { key: message.processed_at ? 'whatsapp.reply.processed' : 'whatsapp.reply.pending' }
}

export type FailureKind = 'signed-out' | 'forbidden' | 'missing' | 'error'
export interface Failure {
  kind: FailureKind
  label: Label
}

/** A refused WhatsApp call by its HTTP status; no status means the server was not reached. */
export function classifyFailure(status: number | null, message?: string | null): Failure {
  if (status === 401) return { kind: 'signed-out', label: { key: 'whatsapp.failure.signedOut' } }
  if (status === 403) return { kind: 'forbidden', label: { key: 'whatsapp.failure.forbidden' } }
  if (status === 404) return { kind: 'missing', label: { key: 'whatsapp.failure.missing' } }
  if (message) return { kind: 'error', label: { text: message } }
  if (status === null) return { kind: 'error', label: { key: 'whatsapp.failure.unreachable' } }
  return { kind: 'error', label: { key: 'whatsapp.failure.http', values: { status } } }
}

export interface SubscribeLine {
  enabled: boolean
  label: Label
}

/** The subscribe button's state and the line under it, in the order the page decides them. */
export function subscribeLine(state: {
  subscribing: boolean
  loading: boolean
  status: WebhookStatus | null
  failure: Failure | null
}): SubscribeLine {
  if (state.subscribing) return { enabled: false, label: { key: 'whatsapp.subscribing' } }
  if (state.loading && !state.status) return { enabled: false, label: { key: 'whatsapp.checking' } }
  if (state.failure) return { enabled: false, label: state.failure.label }
  if (state.status?.settings?.problems?.length) return { enabled: false, label: { key: 'whatsapp.fixConfiguration' } }
  if (!state.status) return { enabled: false, label: { key: 'whatsapp.notLoaded' } }
  return { enabled: true, label: { key: 'whatsapp.willConfirm' } }
}

/** "Subscribe again" once Meta already delivers to this server's callback. */
export function deliversHere(status: WebhookStatus | null): boolean {
  const url = status?.settings?.callback_url
  return Boolean(url && status?.meta?.current_callback_url === url)
}
