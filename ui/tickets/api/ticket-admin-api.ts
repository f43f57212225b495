import { json, op } from '../../core'
import type { SlaPolicy, TicketSettings, TicketStatusWrite } from '../model/ticket-admin'

const SCOPED = ['organization_id'] as const

export const ticketStatusApi = {
  list: op({ method: 'GET', path: '/api/ticket-status', query: ['organization_id', 'page', 'limit'] }),
  filter: op({ method: 'GET', path: '/api/ticket-status/filter', query: ['organization_id', 'page', 'limit'] }),
  get: op({ method: 'GET', path: '/api/ticket-status/{status_id}', query: SCOPED }),
  update: op({ method: 'PUT', path: '/api/ticket-status/{status_id}', query: SCOPED, body: json<TicketStatusWrite>() }),
  delete: op({ method: 'DELETE', path: '/api/ticket-status/{status_id}', query: SCOPED }),
  create: op({ method: 'POST', path: '/api/ticket-status/create', query: SCOPED, body: json<TicketStatusWrite>() }),
}

export const slaPoliciesApi = {
  list: op({ method: 'GET', path: '/api/sla-policies', query: SCOPED }),
  create: op({ method: 'POST', path: '/api/sla-policies', query: SCOPED, body: json<SlaPolicy>() }),
  get: op({ method: 'GET', path: '/api/sla-policies/{policy_id}', query: SCOPED }),
  update: op({ method: 'PUT', path: '/api/sla-policies/{policy_id}', query: SCOPED, body: json<SlaPolicy>() }),
  delete: op({ method: 'DELETE', path: '/api/sla-policies/{policy_id}', query: SCOPED }),
}

export const ticketSettingsApi = {
  get: op({ method: 'GET', path: '/api/ticket-settings', query: SCOPED }),
  /** The body holds only the key being changed. */
  update: op({ method: 'PUT', path: '/api/ticket-settings', query: SCOPED, body: json<Partial<TicketSettings>>() }),
}
