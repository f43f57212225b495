import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import {
  operationTable,
  RECORDED_ACCESS_TOKEN,
  RECORDED_WORKSPACE_TOKEN,
  RECORDED_NICKNAME as N,
  RECORDED_WORKSPACE_ID as W,
  type OperationRow,
} from '../../core'
import { chatApi, participantsApi, projectsApi, slaPoliciesApi, ticketLinksApi, ticketSettingsApi, ticketStatusApi, ticketsApi } from './index'
import { extraFilterParams } from '../model/extra-filters'

const T = 'TK-1'
const SORT = 'sort_by=last_message_at&sort_order=desc'
const policy = {
  name: 'Gold',
  priority: 2,
  response_time: 30,
  resolution_time: 240,
  warn_before_minutes: 60,
  only_in_business_hours: false,
} as const
const status = { name: 'In Review', order_number: 2, system_status: 1 } as const

const rows: OperationRow[] = [
  [
    'tickets.list',
    () => ticketsApi.list(N, { page: 2, limit: 20, filter_type: 'open_status', sla_breached: 'any', sla_policy_id: '' }),
    `GET /api/tickets?organization_id=${W}&page=2&limit=20&filter_type=open_status&${SORT}&sla_breached=any`,
  ],
  [
    'tickets.list with chosen filters',
    () =>
      ticketsApi.list(N, {
        page: 1,
        limit: 20,
        filter_type: 'my_tickets',
        ...extraFilterParams({
          slaNearing: '1',
          assignedAgentId: '',
          customFields: [{ field_definition_id: 'F1', value: ' VIP ', field_type: 'text' }],
        }),
      }),
    `GET /api/tickets?organization_id=${W}&page=1&limit=20&filter_type=my_tickets&${SORT}&sla_nearing=1&sla_nearing_minutes=60` +
      '&cf_filters=%5B%7B%22field_definition_id%22%3A%22F1%22%2C%22value%22%3A%22VIP%22%2C%22op%22%3A%22ilike%22%7D%5D',
  ],
  [
    'tickets.search',
    () => ticketsApi.search(N, { q: 'printer jam', filter_type: 'all', page: 1, limit: 10, ticket_status_ids: 's1,s2' }),
    `GET /api/tickets/search?organization_id=${W}&q=printer%20jam&filter_type=all&page=1&limit=10&ticket_status_ids=s1%2Cs2`,
  ],
  ['tickets.unread', () => ticketsApi.unread(N), `GET /api/tickets/unread?organization_id=${W}&page=1&limit=10`],
  ['tickets.counts', () => ticketsApi.counts(N), `GET /api/tickets/counts?organization_id=${W}`],
  [
    'tickets.create',
    () => ticketsApi.create(N, { body: { title: 'a', description: '', priority: 1, ticket_status_id: 's', ticket_number: '' } }),
    `POST /api/tickets?organization_id=${W}`,
    'json',
  ],
  ['tickets.get', () => ticketsApi.get(N, { ticket_id: T }), `GET /api/tickets/${T}?organization_id=${W}`],
  ['tickets.update', () => ticketsApi.update(N, { ticket_id: T, body: { contact_id: null } }), `PUT /api/tickets/${T}?organization_id=${W}`, 'json'],
  ['tickets.open', () => ticketsApi.open(N, { ticket_id: T }), `POST /api/tickets/${T}/open?organization_id=${W}`],
  ['tickets.markAsRead', () => ticketsApi.markAsRead(N, { ticket_id: T }), `PUT /api/tickets/${T}/read?organization_id=${W}`],
  ['tickets.assignSelf', () => ticketsApi.assignSelf(N, { ticket_id: T }), `POST /api/tickets/${T}/assign-self?organization_id=${W}`],
  ['tickets.assign', () => ticketsApi.assign(N, { ticket_id: T, agent_id: 'A7' }), `PUT /api/tickets/${T}/assign/A7?organization_id=${W}`],
  [
    'tickets.updateStatus',
    () => ticketsApi.updateStatus(N, { ticket_id: T, status_id: 'S3' }),
    `PUT /api/tickets/${T}/status/S3?organization_id=${W}`,
  ],
  ['tickets.statusHistory', () => ticketsApi.statusHistory(N, { ticket_id: T }), `GET /api/tickets/${T}/status-history?organization_id=${W}`],
  ['tickets.getNextTicket', () => ticketsApi.getNextTicket(N), `GET /api/tickets/next-number?organization_id=${W}`],
  [
    'tickets.contactTickets',
    () => ticketsApi.contactTickets(N, { contact_id: 'C1', page: 3, limit: 5 }),
    `GET /api/tickets/contact/C1?organization_id=${W}&page=3&limit=5`,
  ],
  [
    'tickets.createFromContact',
    () => ticketsApi.createFromContact(N, { contact_id: 'C1', body: { title: 't', description: 'd', priority: 0, ticket_status_id: 's' } }),
    `POST /api/tickets/contact/C1?organization_id=${W}`,
    'json',
  ],
  [
    'tickets.organizationTickets',
    () => ticketsApi.organizationTickets(N, { customer_organization_id: 'O1', page: 1, limit: 10 }),
    `GET /api/tickets/organization/O1?organization_id=${W}&page=1&limit=10`,
  ],
  [
    'tickets.report',
    () =>
      ticketsApi.report(N, {
        filter_type: 'all',
        assigned_agent_id: '  A7 ',
        priority: 0,
        created_after: '2026-01-01T00:00:00.000Z',
        created_before: ' ',
      }),
    `GET /api/tickets/report?organization_id=${W}&page=1&limit=100&filter_type=all&assigned_agent_id=A7&priority=0&created_after=2026-01-01T00%3A00%3A00.000Z`,
  ],
  ['ticketStatus.list', () => ticketStatusApi.list(N, { page: 1, limit: 200 }), `GET /api/ticket-status?organization_id=${W}&page=1&limit=200`],
  [
    'ticketStatus.filter',
    () => ticketStatusApi.filter(N, { page: 1, limit: 100 }),
    `GET /api/ticket-status/filter?organization_id=${W}&page=1&limit=100`,
  ],
  ['ticketStatus.get', () => ticketStatusApi.get(N, { status_id: 'S1' }), `GET /api/ticket-status/S1?organization_id=${W}`],
  [
    'ticketStatus.update',
    () => ticketStatusApi.update(N, { status_id: 'S1', body: status }),
    `PUT /api/ticket-status/S1?organization_id=${W}`,
    'json',
  ],
  ['ticketStatus.delete', () => ticketStatusApi.delete(N, { status_id: 'S1' }), `DELETE /api/ticket-status/S1?organization_id=${W}`],
  ['ticketStatus.create', () => ticketStatusApi.create(N, { body: status }), `POST /api/ticket-status/create?organization_id=${W}`, 'json'],
  ['slaPolicies.list', () => slaPoliciesApi.list(N), `GET /api/sla-policies?organization_id=${W}`],
  ['slaPolicies.create', () => slaPoliciesApi.create(N, { body: policy }), `POST /api/sla-policies?organization_id=${W}`, 'json'],
  ['slaPolicies.get', () => slaPoliciesApi.get(N, { policy_id: 'P1' }), `GET /api/sla-policies/P1?organization_id=${W}`],
  ['slaPolicies.update', () => slaPoliciesApi.update(N, { policy_id: 'P1', body: policy }), `PUT /api/sla-policies/P1?organization_id=${W}`, 'json'],
  ['slaPolicies.delete', () => slaPoliciesApi.delete(N, { policy_id: 'P1' }), `DELETE /api/sla-policies/P1?organization_id=${W}`],
  ['ticketSettings.get', () => ticketSettingsApi.get(N), `GET /api/ticket-settings?organization_id=${W}`],
  [
    'ticketSettings.update',
    () => ticketSettingsApi.update(N, { body: { assign_status_id: null } }),
    `PUT /api/ticket-settings?organization_id=${W}`,
    'json',
  ],
  ['chat.messages', () => chatApi.messages(N, { ticket_id: T }), `GET /api/chat/${T}/messages?page=1&limit=50`],
  ['chat.upload', () => chatApi.upload(N, { ticket_id: T, body: new FormData() }), `POST /api/chat/${T}/upload`, 'multipart'],
  ['chat.uploadGrant', () => chatApi.uploadGrant(N, { ticket_id: T, body: { files: [] } }), `POST /api/chat/${T}/upload-grant`, 'json'],
  [
    'chat.uploadComplete',
    () => chatApi.uploadComplete(N, { ticket_id: T, body: { content: 'x', files: [] } }),
    `POST /api/chat/${T}/upload-complete`,
    'json',
  ],
  [
    'chat.editMessage',
    () => chatApi.editMessage(N, { ticket_id: T, message_id: 'M1', body: { content: 'fixed' } }),
    `PUT /api/organizations/${W}/tickets/${T}/messages/M1`,
    'json',
  ],
  [
    'chat.deleteMessage',
    () => chatApi.deleteMessage(N, { ticket_id: T, message_id: 'M1' }),
    `DELETE /api/organizations/${W}/tickets/${T}/messages/M1`,
  ],
  ['chat.savedReplies', () => chatApi.savedReplies(N), `GET /api/saved-replies?organization_id=${W}`],
  [
    'chat.createSavedReply',
    () => chatApi.createSavedReply(N, { body: { title: 'Hi', content: 'Hello {customer_name}' } }),
    `POST /api/saved-replies?organization_id=${W}`,
    'json',
  ],
  [
    'chat.updateSavedReply',
    () => chatApi.updateSavedReply(N, { reply_id: 'R1', body: { title: 'Hi', content: 'x' } }),
    `PUT /api/saved-replies/R1?organization_id=${W}`,
    'json',
  ],
  ['chat.deleteSavedReply', () => chatApi.deleteSavedReply(N, { reply_id: 'R1' }), `DELETE /api/saved-replies/R1?organization_id=${W}`],
  ['participants.listAgents', () => participantsApi.listAgents(N, { search: 'ann' }), `GET /api/organizations/${W}/participants/agents?search=ann`],
  ['participants.listRequesters', () => participantsApi.listRequesters(N, { search: '' }), 'GET /api/participants/requesters'],
  [
    'participants.listTicketParticipants',
    () => participantsApi.listTicketParticipants(N, { ticket_id: T, limit: 50 }),
    `GET /api/organizations/${W}/tickets/${T}/participants?page=1&limit=50`,
  ],
  [
    'participants.addTicketParticipant',
    () => participantsApi.addTicketParticipant(N, { ticket_id: T, body: { type: 0, user_id: 'R1' } }),
    `POST /api/organizations/${W}/tickets/${T}/participants`,
    'json',
  ],
  [
    'participants.deleteTicketParticipant',
    () => participantsApi.deleteTicketParticipant(N, { ticket_id: T, participant_id: 'PP1' }),
    `DELETE /api/organizations/${W}/tickets/${T}/participants/PP1`,
  ],
  ['ticketLinks.list', () => ticketLinksApi.list(N, { ticket_id: T }), `GET /api/organizations/${W}/tickets/${T}/links`],
  ['ticketLinks.remote', () => ticketLinksApi.remote(N, { ticket_id: T, link_id: 'L1' }), `GET /api/organizations/${W}/tickets/${T}/links/L1/remote`],
  ['projects.projects', () => projectsApi.projects(N), `GET /api/organizations/${W}/projects`],
  [
    'projects.pass',
    () => projectsApi.pass(N, { ticket_id: T, body: { project_id: 'PR', title: 'Bug', description: '' } }),
    `POST /api/tickets/${T}/pass-to-project?organization_id=${W}`,
    'json',
  ],
]

const table = operationTable(
  { it, beforeEach, afterEach, expect },
  {
    tickets: ticketsApi,
    ticketStatus: ticketStatusApi,
    slaPolicies: slaPoliciesApi,
    ticketSettings: ticketSettingsApi,
    chat: chatApi,
    participants: participantsApi,
    ticketLinks: ticketLinksApi,
    projects: projectsApi,
  },
  rows,
)

describe('token and headers', () => {
  const cases: [name: string, call: () => Promise<Response>, bearer: string, contentType: string | null, accept: string | null][] = [
    [
      'tickets.open goes through the workspace token',
      () => ticketsApi.open(N, { ticket_id: T }),
      RECORDED_WORKSPACE_TOKEN,
      'application/json',
      'application/json',
    ],
    ['tickets.assignSelf uses the access token alone', () => ticketsApi.assignSelf(N, { ticket_id: T }), RECORDED_ACCESS_TOKEN, null, null],
    ['chat.upload uses the socket token', () => chatApi.upload(N, { ticket_id: T, body: new FormData() }), RECORDED_WORKSPACE_TOKEN, null, null],
  ]
  it.each(cases)('%s', async (_name, call, bearer, contentType, accept) => {
    table.record({ workspaceToken: true })
    await call()
    const [sent] = table.recorder.sent
    expect(sent?.headers.get('Authorization')).toBe(`Bearer ${bearer}`)
    expect(sent?.headers.get('Content-Type')).toBe(contentType)
    expect(sent?.headers.get('Accept')).toBe(accept)
  })
})
