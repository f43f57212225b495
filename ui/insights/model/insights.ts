// Dashboard, insights and report answers.

export interface DashboardTicket {
  id: string
  ticket_number: string
  title: string
  status_name: string
  priority: string
  agent_name: string
  created_at: string
}

export interface DecisionReport {
  scope: 'organization' | string
  active: number
  open: number
  unassigned: number
  sla_breached: number
  response_breached: number
  resolution_breached: number
  sla_nearing: number
  oldest_open: { id: string; ticket_number: string; age_hours: number } | null
  reasons: { key: string; count: number; label: string; hint: string; filter: string }[]
  by_agent: { agent_id: string; agent_name: string; breached: number; active: number }[]
  highlights: string[]
  worst: { id: string; ticket_number: string; title: string; agent_name: string; over_by_minutes: number }[]
}

/** `data` of the dashboard; every number may be missing. */
export interface Dashboard {
  stats?: Partial<Record<'total' | 'open' | 'pending' | 'closed' | 'agents' | 'contacts' | 'customers', number>>
  my_work?: Partial<Record<'assigned_to_me' | 'unread', number>>
  summary?: Partial<Record<'my_tickets' | 'today_created' | 'unread_tickets', number>>
  need_attention?: Partial<Record<'high_priority' | 'sla_nearing_breach', number>>
  monthly_stats?: { month: string; count: number }[]
  my_performance?: Partial<Record<'resolved_today' | 'avg_response_minutes' | 'completion_rate', number>>
  recent_tickets?: DashboardTicket[]
  decision?: DecisionReport | null
}

export type InsightsRange = '7d' | '30d' | '90d'

export interface InsightsTicketRow {
  id: string
  ticket_number: string
  title?: string
  subject?: string
  requester_name?: string
  requester?: string
  status_name?: string
  status?: string
  priority: number | string
  agent_name?: string
  assignee?: string
  created_at: string
}

export interface TicketInsights {
  total: number
  open: number
  closed: number
  pending: number
  trend: { date: string; iso_date: string; open: number; closed: number; pending: number }[]
  tickets: InsightsTicketRow[]
  date?: string
}

export interface AgentInsight {
  agent_id: string
  name: string
  rank: number
  assigned: number
  resolved: number
  open: number
  breached_now: number
  first_response_hours: number | null
  resolution_hours: number | null
  response_compliance: number | null
  resolution_compliance: number | null
  score: number
}

export interface ParticipantInsights {
  total: number
  active: number
  new_count: number
  agent_count: number
  requester_count: number
  open_tickets: number
  pending_tickets: number
  closed_tickets: number
  total_tickets?: number
  trend: { date: string; iso_date?: string; active: number; new: number; returning: number }[]
  top_participants: {
    user_name: string
    user_email: string
    type: number
    ticket_count: number
    open_count: number
    pending_count: number
    closed_count: number
  }[]
}

export interface SlaInsights {
  compliance: { name: string; compliance: number }[]
  resolution_compliance: { name: string; compliance: number }[]
  breaches: SlaBreach[]
  resolution_breaches: SlaBreach[]
}

export interface ParticipantReport {
  total: number
  active: number
  agent_count: number
  requester_count: number
  ticket_rows: {
    ticket_number: string
    ticket_title: string
    system_status: number
    ticket_status: string
    user_id: string
    user_name: string
    user_email: string
    type: number
    type_name: string
    joined_at: string
    last_read_at: string | null
  }[]
  user_history: {
    user_id: string
    user_name: string
    user_email: string
    type: number
    type_name: string
    open_count: number
    pending_count: number
    closed_count: number
    ticket_count: number
  }[]
  breakdown: { ticket_number: string; ticket_title: string; agent_count: number; requester_count: number; total_count: number }[]
  total_pages: number
  ticket_total: number
}

/** One item of the ticket report call. */
export interface ReportTicket {
  id: string
  ticket_number: string
  title: string
  ticket_status_name?: string
  status_name?: string
  status?: string
  ticket_status_id?: string
  subject?: string
  priority: number
  assigned_agent_id: string | null
  assigned_agent_name: string | null
  contact_name: string
  customer_name: string
  created_at: string
  last_message_at?: string
  resolved_at?: string
  first_response_at?: string
  unread_count: number
  sla_policy_breached: boolean
  sla_breached?: boolean
  sla_status?: string
  sla_response_status?: string
  sla_resolution_status?: string
  sla_response_elapsed_minutes: number | null
  sla_response_target_minutes: number | null
  sla_resolution_elapsed_minutes: number | null
  sla_resolution_target_minutes: number | null
  custom_field_values: { field_label: string; display_value: string }[]
}

export interface SlaBreach {
  ticket: string
  agent: string
  assigned?: boolean
  policy: string
  breached_by: string
  late_seconds?: number
}
