// What the edit and creation forms send.
import type { TicketCreate, TicketRecord, TicketUpdate } from './ticket'

interface FieldLike {
  id: string
  is_required?: boolean
  field_label?: string
  label?: string
}

/** The first thing that keeps a form from saving, or none. */
export function fieldErrors(
  title: string,
  fields: readonly FieldLike[],
  values: Readonly<Record<string, string>>,
): { key: 'title' } | { key: 'field'; label: string } | null {
  if (title.trim() === '') return { key: 'title' }
  const missing = fields.find((f) => f.is_required && (values[f.id] ?? '').trim() === '')
  if (missing) return { key: 'field', label: missing.field_label || missing.label || 'A required field' }
  return null
}

export interface EditChoice {
  title: string
  description: string
  priority: string
  statusId: string
  agentId: string
  customerId: string
  contactId: string
}

/** Title, description and priority always; the rest only when chosen and changed (an edit cannot clear them). */
export function editBody(t: TicketRecord, c: EditChoice): TicketUpdate {
  const body: TicketUpdate = { title: c.title.trim(), description: c.description.trim(), priority: Number(c.priority) || 0 }
  const status = t.ticket_status_id || t.ticket_status?.id || ''
  if (c.statusId && c.statusId !== status) body.status_id = c.statusId
  if (c.agentId && c.agentId !== (t.assigned_agent_id ?? '')) body.assigned_agent_id = c.agentId
  if (c.customerId && c.customerId !== (t.customer_id ?? '')) body.customer_id = c.customerId
  if (c.contactId && c.contactId !== (t.contact_id ?? '')) body.contact_id = c.contactId
  return body
}

export interface CreateChoice {
  title: string
  description: string
  priority: string | null
  openStatusId: string
  contactId: string
  customerId: string
}

export function createBody(c: CreateChoice): TicketCreate {
  const body: TicketCreate = {
    description: c.description,
    ticket_number: '',
    ticket_status_id: c.openStatusId,
    title: c.title,
    priority: c.priority === null ? 0 : Number(c.priority) || 0,
  }
  if (c.contactId) body.contact_id = c.contactId
  if (c.customerId) body.customer_id = c.customerId
  return body
}

/** The custom values worth storing: those with a value. */
export function filledValues(values: Readonly<Record<string, string>>): { field_definition_id: string; value: string }[] {
  return Object.entries(values)
    .filter(([id, v]) => id !== '' && v.trim() !== '')
    .map(([field_definition_id, value]) => ({ field_definition_id, value }))
}

/** Sizes as "0 B", "512 B", "1.5 KB", "2.0 MB". */
export function sizeText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B'
  const units = ['B', 'KB', 'MB', 'GB']
  let n = bytes
  let u = 0
  while (n >= 1024 && u < units.length - 1) {
    n /= 1024
    u++
  }
  return u === 0 ? `${n} B` : `${n.toFixed(1)} ${units[u]}`
}

export function nextNumberOf(body: unknown): string {
  const data = (body as { data?: unknown } | null)?.data
  if (typeof data === 'string') return data
  if (data && typeof data === 'object' && typeof (data as { code?: unknown }).code === 'string') return (data as { code: string }).code
  return ''
}
