import { field, type HubData, type HubMessage } from './hub-event'

export type AlertKind = 'info' | 'warning' | 'error'

export interface EventAlert {
  title: string
  body: string
  kind: AlertKind
  ticketId?: string
  /** 'always' sends the desktop notification even with the window in front. */
  desktop: 'always' | 'hidden'
  tag?: string
  /** False when only the list entry (with its sound) is wanted, not the card. */
  card: boolean
}

export interface AlertContext {
  userId: string
  path: string
  now: number
}

const PREVIEW_CHARS = 80

/** Events after which the notification list is refreshed: the service may have listed something. */
export const REFRESHING_EVENTS: ReadonlySet<string> = new Set([
  'NEW_TICKET',
  'TICKET_STATUS',
  'TICKET_ASSIGNED',
  'SLA_BREACH',
  'SLA_NEARING',
  'NEW_MESSAGE',
  'UNREAD_COUNT',
  'CUSTOMER_ENQUIRY',
  'PARTICIPANT_ADDED',
])

function joined(...parts: string[]): string {
  return parts.filter((p) => p !== '').join(' · ')
}

function numbered(data: HubData): string {
  return field(data, 'ticket_number') || 'Ticket'
}

function forMe(data: HubData, key: string, userId: string): boolean {
  const target = field(data, key)
  return target === '' || target === userId
}

function alert(kind: AlertKind, desktop: EventAlert['desktop'], title: string, body: string, ticketId: string): EventAlert {
  return { title, body, kind, desktop, card: true, ...(ticketId ? { ticketId } : {}) }
}

function newTicket(d: HubData): EventAlert {
  const name = field(d, 'contact_name') || field(d, 'customer_name') || field(d, 'created_by_name')
  const title = field(d, 'title')
  const body = name ? `${title} · from ${name}` : title
  return alert('info', 'hidden', `New ticket ${field(d, 'ticket_number')}`.trim(), body, field(d, 'id'))
}

function statusChange(d: HubData): string {
  const by = field(d, 'changed_by_name')
  const to = field(d, 'ticket_status_name')
  const from = field(d, 'previous_status_name')
  if (by && from && to) return `${by} moved it from ${from} to ${to}`
  if (by && to) return `${by} set it to ${to}`
  return to ? `Now ${to}` : ''
}

function ticketStatus(d: HubData): EventAlert {
  const title = `${numbered(d)} → ${field(d, 'ticket_status_name') || 'updated'}`
  return alert('info', 'always', title, joined(field(d, 'title'), statusChange(d)), field(d, 'id'))
}

function by(prefix: string, name: string): string {
  return name ? `${prefix} ${name}` : ''
}

function newMessage(d: HubData, ctx: AlertContext): EventAlert {
  const ticketId = field(d, 'ticket_id')
  const number = field(d, 'ticket_number')
  const sender = field(d, 'sender_name') || 'New message'
  const m = (field(d, 'preview') || field(d, 'content')).slice(0, PREVIEW_CHARS) || 'Sent an attachment'
  const ticketTitle = field(d, 'ticket_title')
  return {
    ...alert('info', 'always', number ? `${number} · ${sender}` : `💬 ${sender}`, ticketTitle ? `${ticketTitle}: ${m}` : m, ticketId),
    tag: `chat-${ticketId}-${ctx.now}`,
    card: !(ticketId && ctx.path.includes(`/tickets/${ticketId}`)),
  }
}

function sla(d: HubData, breached: boolean): EventAlert {
  const left = field(d, 'minutes_left')
  const head = `${field(d, 'ticket_number')}: ${field(d, 'breach_type')} SLA`
  return breached
    ? alert('error', 'hidden', '⚠ SLA Breached', `${head} exceeded${left ? ` (${left})` : ''}`, field(d, 'ticket_id'))
    : alert('warning', 'always', '⏳ SLA due soon', `${head} due soon${left ? ` — ${left}` : ''}`, field(d, 'ticket_id'))
}

/** The toast and desktop notification an event raises, or null when it raises nothing. */
export function alertFor(message: HubMessage, ctx: AlertContext): EventAlert | null {
  const d = message.data
  const ticketTitle = field(d, 'ticket_title')
  switch (message.type) {
    case 'NEW_TICKET':
      return newTicket(d)
    case 'TICKET_STATUS':
      return ticketStatus(d)
    case 'TICKET_ASSIGNED':
      if (!forMe(d, 'assigned_agent_user_id', ctx.userId)) return null
      return alert(
        'info',
        'always',
        `${numbered(d)} assigned to you`,
        joined(ticketTitle, by('by', field(d, 'assigned_by_name'))),
        field(d, 'ticket_id') || field(d, 'id'),
      )
    case 'SLA_BREACH':
      return sla(d, true)
    case 'SLA_NEARING':
      return sla(d, false)
    case 'NEW_MESSAGE':
      return d.is_own_message ? null : newMessage(d, ctx)
    case 'CUSTOMER_ENQUIRY':
      return alert(
        'info',
        'always',
        `${numbered(d)} · customer enquiry`,
        joined(ticketTitle, `${field(d, 'contact_name') || 'The customer'} asked for an update on WhatsApp`),
        field(d, 'ticket_id'),
      )
    case 'PARTICIPANT_ADDED':
      if (!forMe(d, 'participant_user_id', ctx.userId)) return null
      return alert('info', 'always', `${numbered(d)} added you`, joined(ticketTitle, by('by', field(d, 'added_by_name'))), field(d, 'ticket_id'))
    default:
      return null
  }
}
