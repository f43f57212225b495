// Listed tickets arrive in several shapes; each is read once on arrival into one shape.
import type { TicketCustomFieldValue, TicketRecord } from './ticket'

export interface InboxTicket extends TicketRecord {
  ticket_status_name: string
  ticket_status_id: string
  assigned_agent_id: string | null
  assigned_agent_name: string | null
  contact_name: string
  customer_name: string
  code: string
  created_by_name: string
  last_message_at: string | null
  last_message_preview: string | null
  activity_at: string
  unread_count: number
  custom_field_values: TicketCustomFieldValue[]
}

function text(...values: unknown[]): string | undefined {
  for (const v of values) if (typeof v === 'string' && v !== '') return v
  return undefined
}

export function normalizeTicket(raw: TicketRecord): InboxTicket {
  const unread = Number(raw.unread_count)
  return {
    ...raw,
    ticket_status_name: text(raw.status_name, raw.ticket_status_name, raw.ticket_status?.name) ?? '',
    ticket_status_id: text(raw.ticket_status_id, raw.ticket_status?.id) ?? '',
    assigned_agent_id: text(raw.assigned_agent_id, raw.assigned_agent?.id) ?? null,
    assigned_agent_name: text(raw.assigned_agent_name, raw.assigned_agent?.name) ?? null,
    contact_id: text(raw.contact_id, raw.contact?.id) ?? null,
    contact_name: text(raw.contact_name, raw.contact?.display_name, raw.contact?.name) ?? '',
    customer_id: text(raw.customer_id, raw.customer?.id) ?? null,
    customer_name: text(raw.customer_name, raw.customer?.display_name, raw.customer?.name) ?? '',
    code: text(raw.code, raw.customer?.code) ?? '',
    created_by_name: text(raw.created_by_name, raw.created_by, raw.created_by_user?.username) ?? 'Unknown',
    last_message_at: text(raw.last_message_at) ?? null,
    last_message_preview: text(raw.last_message_preview) ?? null,
    activity_at: text(raw.last_message_at, raw.updated_at, raw.activity_at, raw.created_at) ?? '',
    unread_count: Number.isFinite(unread) && unread > 0 ? unread : 0,
    custom_field_values: (raw.custom_field_values ?? []).map((v) => ({
      ...v,
      display_value: text(v.display_value, v.value) ?? '',
      display_color: text(v.display_color) ?? '',
    })),
  }
}

/** The time the poll compares: the last message, else the last change, else the creation. */
export function activityTime(t: TicketRecord): string {
  return text(t.last_message_at, t.updated_at, t.activity_at, t.created_at) ?? ''
}
