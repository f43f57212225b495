import { json, op } from '../../core'
import type { HandOff, ParticipantAdd } from '../model/people-and-links'

const TICKET = '/api/organizations/{wid}/tickets/{ticket_id}'

export const participantsApi = {
  listAgents: op({
    method: 'GET',
    path: '/api/organizations/{wid}/participants/agents',
    query: [{ key: 'search', optional: 'empty' }],
  }),
  listRequesters: op({
    method: 'GET',
    path: '/api/participants/requesters',
    query: [{ key: 'search', optional: 'empty' }],
  }),
  listTicketParticipants: op({
    method: 'GET',
    path: `${TICKET}/participants`,
    query: [
      { key: 'page', default: 1 },
      { key: 'limit', default: 10 },
    ],
  }),
  addTicketParticipant: op({ method: 'POST', path: `${TICKET}/participants`, body: json<ParticipantAdd>() }),
  deleteTicketParticipant: op({ method: 'DELETE', path: `${TICKET}/participants/{participant_id}` }),
}

export const ticketLinksApi = {
  list: op({ method: 'GET', path: `${TICKET}/links` }),
  remote: op({ method: 'GET', path: `${TICKET}/links/{link_id}/remote` }),
}

export const projectsApi = {
  projects: op({ method: 'GET', path: '/api/organizations/{wid}/projects' }),
  pass: op({
    method: 'POST',
    path: '/api/tickets/{ticket_id}/pass-to-project',
    query: ['organization_id'],
    body: json<HandOff>(),
  }),
}
