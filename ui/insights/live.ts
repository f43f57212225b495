import { keyPrefix, onLiveEvent } from '../core'

// Every ticket event can move a dashboard figure or the recent list.
export const DASHBOARD_EVENTS = [
  'NEW_TICKET',
  'TICKET_UPDATED',
  'TICKET_STATUS',
  'TICKET_ASSIGNED',
  'SLA_BREACH',
  'SLA_NEARING',
  'NEW_MESSAGE',
  'UNREAD_COUNT',
  'CUSTOMER_ENQUIRY',
  'PARTICIPANT_ADDED',
] as const

for (const type of DASHBOARD_EVENTS) {
  onLiveEvent(type, { invalidate: ({ workspace }) => [keyPrefix(workspace, 'insights', 'dashboard')] })
}
