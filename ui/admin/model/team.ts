// The workspace's staff: agents, teams, roles and availability.

/** 2 agent, 1 watcher. */
export type ParticipantKind = 1 | 2

export interface AgentRecord {
  id: string
  email: string
  role_id: string
  role_name: string | null
  participant_type?: ParticipantKind
  name?: string
  user_name?: string
  username?: string
  user_id?: string
}

export interface AgentInvite {
  email: string
  role_id: string
  participant_type: ParticipantKind
}

export interface AgentEdit extends AgentInvite {
  /** Always 0. */
  status: number
}

export interface AgentTeam {
  id: string
  /** At most 100 characters. */
  name: string
  member_count: number
  members: { id: string; name: string; email: string }[]
}

export interface TeamName {
  name: string
}

export interface TeamMembers {
  agent_ids: string[]
}

export type AvailabilityReason = 'manual' | 'idle' | 'logout' | 'offline' | 'deactivated'

export interface MyAvailability {
  available: boolean
  reason?: AvailabilityReason | string
  changed_at: string | null
}

export interface AvailabilityChange {
  available: boolean
  reason?: AvailabilityReason
}

export interface AgentAvailability {
  agent_id: string
  name: string
  email: string
  available: boolean
  online: boolean
}

export interface DutyTotal {
  agent_id: string
  on_duty_seconds: number
}

export interface DutySession {
  id: string
  started_at: string
  ended_at: string | null
  end_reason: AvailabilityReason | string
  seconds: number
}

/** Either a range or a window of calendar dates (YYYY-MM-DD); the window wins. */
export interface DutyPeriod {
  range?: '7d' | '30d' | '90d'
  from?: string
  to?: string
}

export interface RoleRecord {
  id: string
  name: string
  description: string | null
}

export interface RoleWrite {
  name: string
  description: string
}
