import { json, op } from '../../core'
import type { TicketCreate, TicketFromContact, TicketUpdate } from '../model/ticket'

const EXTRA_FILTERS = [
  { key: 'sla_policy_id', optional: 'empty' },
  { key: 'sla_nearing', optional: 'empty' },
  { key: 'sla_nearing_minutes', optional: 'empty' },
  { key: 'ticket_status_ids', optional: 'empty' },
  { key: 'assigned_agent_id', optional: 'empty' },
  { key: 'system_status', optional: 'empty' },
  { key: 'cf_filters', optional: 'empty' },
  { key: 'participant_only', optional: 'empty' },
  { key: 'sla_breached', optional: 'empty' },
] as const

const TICKET = '/api/tickets/{ticket_id}'

export const ticketsApi = {
  list: op({
    method: 'GET',
    path: '/api/tickets',
    query: [
      'organization_id',
      'page',
      'limit',
      'filter_type',
      { key: 'sort_by', fixed: 'last_message_at' },
      { key: 'sort_order', fixed: 'desc' },
      ...EXTRA_FILTERS,
    ],
  }),
  search: op({
    method: 'GET',
    path: '/api/tickets/search',
    query: ['organization_id', 'q', 'filter_type', 'page', 'limit', ...EXTRA_FILTERS],
  }),
  unread: op({
    method: 'GET',
    path: '/api/tickets/unread',
    query: ['organization_id', { key: 'page', default: 1 }, { key: 'limit', default: 10 }],
  }),
  counts: op({ method: 'GET', path: '/api/tickets/counts', query: ['organization_id'] }),
  create: op({ method: 'POST', path: '/api/tickets', query: ['organization_id'], body: json<TicketCreate>() }),
  get: op({ method: 'GET', path: TICKET, query: ['organization_id'] }),
  update: op({ method: 'PUT', path: TICKET, query: ['organization_id'], body: json<TicketUpdate>() }),
  open: op({ method: 'POST', path: `${TICKET}/open`, query: ['organization_id'] }),
  markAsRead: op({ method: 'PUT', path: `${TICKET}/read`, query: ['organization_id'] }),
  assignSelf: op({ method: 'POST', path: `${TICKET}/assign-self`, query: ['organization_id'], direct: 'access-only' }),
  assign: op({ method: 'PUT', path: `${TICKET}/assign/{agent_id}`, query: ['organization_id'] }),
  updateStatus: op({ method: 'PUT', path: `${TICKET}/status/{status_id}`, query: ['organization_id'] }),
  statusHistory: op({ method: 'GET', path: `${TICKET}/status-history`, query: ['organization_id'] }),
  getNextTicket: op({ method: 'GET', path: '/api/tickets/next-number', query: ['organization_id'] }),
  contactTickets: op({
    method: 'GET',
    path: '/api/tickets/contact/{contact_id}',
    query: ['organization_id', 'page', 'limit'],
  }),
  createFromContact: op({
    method: 'POST',
    path: '/api/tickets/contact/{contact_id}',
    query: ['organization_id'],
    body: json<TicketFromContact>(),
  }),
  organizationTickets: op({
    method: 'GET',
    path: '/api/tickets/organization/{customer_organization_id}',
    query: ['organization_id', 'page', 'limit'],
  }),
  report: op({
    method: 'GET',
    path: '/api/tickets/report',
    query: [
      'organization_id',
      { key: 'page', default: 1 },
      { key: 'limit', default: 100 },
      { key: 'filter_type', optional: 'blank' },
      { key: 'assigned_agent_id', trim: true },
      { key: 'priority', optional: 'empty' },
      { key: 'created_after', optional: 'blank' },
      { key: 'created_before', optional: 'blank' },
    ],
  }),
}
