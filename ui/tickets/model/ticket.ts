// Ticket records as the helpdesk service delivers them, and the list-filter vocabulary.

export type Priority = 0 | 1 | 2 | 3
export const PRIORITY_LABELS: Record<Priority, string> = { 0: 'Low', 1: 'Medium', 2: 'High', 3: 'Urgent' }

export type SystemStatus = 0 | 1 | 2 | 3 | 4
export const SYSTEM_STATUS_NAMES: Record<SystemStatus, string> = {
  0: 'Open',
  1: 'In Progress',
  2: 'Waiting for Customer',
  3: 'Resolved',
  4: 'Closed',
}

export type SlaClockState = 'na' | 'running' | 'met' | 'breached'

/** A custom field value carried on a ticket. */
export interface TicketCustomFieldValue {
  field_definition_id: string
  field_label: string
  value: string
  display_value?: string
  display_color?: string
}

interface Named {
  id?: string
  name?: string
  display_name?: string
}

export interface TicketRecord {
  id: string
  ticket_number: string
  title: string
  description?: string
  priority?: number
  ticket_status_id?: string
  ticket_status_name?: string
  status_name?: string
  ticket_status?: { id?: string; name?: string }
  assigned_agent_id?: string | null
  assigned_agent_name?: string | null
  assigned_agent?: { id?: string; name?: string }
  contact_id?: string | null
  contact_name?: string
  contact?: Named
  customer_id?: string | null
  customer_name?: string
  customer?: Named & { code?: string }
  code?: string
  created_by_name?: string
  created_by?: string
  created_by_user?: { username?: string }
  created_at: string
  updated_at?: string
  last_message_at?: string | null
  last_message_preview?: string | null
  activity_at?: string
  unread_count?: number
  sla_policy_name?: string | null
  sla_response_status?: SlaClockState | string
  sla_resolution_status?: SlaClockState | string
  sla_response_elapsed_minutes?: number
  sla_resolution_elapsed_minutes?: number
  sla_response_target_minutes?: number
  sla_resolution_target_minutes?: number
  sla_resolution_reached_at?: string | null
  custom_field_values?: TicketCustomFieldValue[]
}

/** One workspace ticket status as the ticket screens read it. */
export interface StatusReference {
  id: string
  name: string
  system_status: SystemStatus | string
  status_name?: string
  order_number: number
}

export interface StatusHistoryEntry {
  ticket_status_id: string
  status_name: string
  changed_at: string
  changed_by_name: string | null
}

/** Answer of `counts`: one integer per counts key. */
export type TicketCounts = Partial<Record<CountsKey | FilterTypeKey, number>>

export const FILTER_TYPES = [
  { key: 'MyTickets', label: 'My Tickets', filterType: 'my_tickets', countsKey: 'my_tickets' },
  { key: 'ParticipantTickets', label: 'Participant Tickets', filterType: 'participant_tickets', countsKey: 'participant_tickets' },
  { key: 'New', label: 'New', filterType: 'new', countsKey: 'new' },
  { key: 'Open', label: 'Open', filterType: 'open_status', countsKey: 'open' },
  { key: 'AllActive', label: 'Organization · Active', filterType: 'open', countsKey: 'all_active' },
  { key: 'AllTickets', label: 'Organization · All', filterType: 'all', countsKey: 'all_tickets' },
  { key: 'Unread', label: 'Unread', filterType: 'unread', countsKey: 'unread' },
  { key: 'Recently', label: 'Recently', filterType: 'recently', countsKey: 'recently' },
  { key: 'Pending', label: 'Pending', filterType: 'pending', countsKey: 'pending' },
  { key: 'High', label: 'High', filterType: 'high', countsKey: 'high' },
  { key: 'Urgent', label: 'Urgent', filterType: 'urgent', countsKey: 'urgent' },
  { key: 'Resolved', label: 'Resolved', filterType: 'resolved', countsKey: 'resolved' },
  { key: 'Closed', label: 'Closed', filterType: 'closed', countsKey: 'closed' },
  { key: 'WaitingCustomer', label: 'Waiting Customer', filterType: 'waiting_customer', countsKey: 'waiting_customer' },
] as const

export type FilterTypeKey = (typeof FILTER_TYPES)[number]['key']
export type FilterTypeWire = (typeof FILTER_TYPES)[number]['filterType']
export type CountsKey = (typeof FILTER_TYPES)[number]['countsKey']

/** Optional keys added to list and search calls; each is sent only when non-empty. */
export interface TicketExtraFilters {
  sla_policy_id?: string
  sla_nearing?: string
  sla_nearing_minutes?: string
  ticket_status_ids?: string
  assigned_agent_id?: string
  system_status?: string
  cf_filters?: string
  participant_only?: 'true'
  sla_breached?: 'any'
}

export interface TicketCreate {
  title: string
  description: string
  priority: number
  ticket_status_id: string
  ticket_number: string
  contact_id?: string
  customer_id?: string
}

export interface TicketUpdate {
  title?: string
  description?: string
  priority?: number
  organization_id?: string
  contact_id?: string | null
  customer_id?: string | null
  status_id?: string
  assigned_agent_id?: string
}

export interface TicketFromContact {
  title: string
  description: string
  priority: number
  ticket_status_id: string
  customer_id?: string
}
