// Who takes part in a ticket, and the records in other apps it is linked to.

/** 2 = agent, 0 = requester. */
export type ParticipantType = 0 | 2

export interface ParticipantEntry {
  id: string
  user_id: string
  user_name: string
  user_email: string
  type: ParticipantType | number
  last_read_at: string | null
}

export interface ParticipantAdd {
  type: ParticipantType
  user_id: string
}

/** An agent offered by `listAgents`. */
export interface ParticipantAgentOption {
  user_id: string
  user_name?: string
  name?: string
  email?: string
}

/** A requester offered by `listRequesters`. */
export interface ParticipantRequesterOption {
  id: string
  user_name?: string
  name?: string
  email?: string
}

export interface TicketLink {
  id: string
  remote_app: string
  remote_type: string
  remote_ref: string
  remote_status: string
  remote_updated_at: string
}

export interface RemoteDetails {
  title?: string
  status?: string
  priority?: string
  issue_type?: string
  project_name?: string
  project_key?: string
  assignee_name?: string
  developer_name?: string
  reporter_name?: string
  due_date?: string
  updated_at?: string
  description?: string
}

/** Answer `data` of a link's `remote`. */
export interface TicketLinkLive {
  live: boolean
  reason?: 'connect_client_not_configured' | 'not_granted' | 'remote_not_found' | string
  remote?: RemoteDetails
  link?: TicketLink
}

export interface Project {
  id: string
  key: string
  name: string
}

export interface HandOff {
  project_id: string
  title: string
  description: string
}

/** Answer `data` of `pass`. */
export interface HandOffResult {
  issue_key?: string
  ticket_status?: string
}
