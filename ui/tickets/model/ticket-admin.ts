// The workflow records administrators edit: statuses, SLA policies, ticket settings.
import type { Priority, SystemStatus } from './ticket'

export interface TicketStatusRecord {
  id: string
  name: string
  order_number: number
  system_status: SystemStatus
  status_name?: string
  entry_status?: number
}

export interface TicketStatusWrite {
  name: string
  order_number: number
  system_status: SystemStatus | number
  entry_status?: number
  organization_id?: string
}

export interface SlaPolicy {
  id?: string
  name: string
  priority: Priority
  /** Minutes. */
  response_time: number
  /** Minutes. */
  resolution_time: number
  warn_before_minutes: number
  only_in_business_hours: boolean
  organization_id?: string
}

export interface TicketSettings {
  show_open_confirmation: boolean
  assign_status_id: string | null
  auto_participant_ids: string[]
}
