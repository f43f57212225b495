import { json, op } from '../../core'
import type { AgentEdit, AgentInvite, AvailabilityChange, RoleWrite, TeamMembers, TeamName } from '../model/team'

const AGENTS = '/api/organizations/{wid}/agent'
const TEAMS = '/api/organizations/{wid}/agent-teams'
const ROLE = '/api/roles/{wid}/{role_id}'
// A window of dates beats a range.
const PERIOD = [
  { key: 'range', unless: ['from', 'to'] },
  { key: 'from', optional: 'empty' },
  { key: 'to', optional: 'empty' },
] as const

export const agentsApi = {
  list: op({
    method: 'GET',
    path: AGENTS,
    query: ['page', 'limit', { key: 'q', trim: true }, { key: 'team_id', optional: 'empty' }],
  }),
  listAssignableAgents: op({
    method: 'GET',
    path: `${AGENTS}/assignable`,
    query: [
      { key: 'page', default: 1 },
      { key: 'limit', default: 50 },
      { key: 'q', optional: 'empty' },
    ],
  }),
  get: op({ method: 'GET', path: `${AGENTS}/{agent_id}` }),
  update: op({ method: 'PUT', path: `${AGENTS}/{agent_id}`, body: json<AgentEdit>() }),
  delete: op({ method: 'DELETE', path: `${AGENTS}/{agent_id}` }),
  create: op({ method: 'POST', path: AGENTS, body: json<AgentInvite>() }),
}

export const agentTeamsApi = {
  list: op({ method: 'GET', path: TEAMS }),
  create: op({ method: 'POST', path: TEAMS, body: json<TeamName>() }),
  rename: op({ method: 'PUT', path: `${TEAMS}/{team_id}`, body: json<TeamName>() }),
  setMembers: op({ method: 'PUT', path: `${TEAMS}/{team_id}/members`, body: json<TeamMembers>() }),
  delete: op({ method: 'DELETE', path: `${TEAMS}/{team_id}` }),
}

export const availabilityApi = {
  mine: op({ method: 'GET', path: '/api/me/availability' }),
  set: op({ method: 'PUT', path: '/api/me/availability', body: json<AvailabilityChange>({ reason: 'manual' }) }),
  list: op({ method: 'GET', path: '/api/organizations/{wid}/agent-availability' }),
  duty: op({ method: 'GET', path: '/api/organizations/{wid}/duty', query: PERIOD }),
  dutySessions: op({ method: 'GET', path: '/api/organizations/{wid}/duty/{agent_id}/sessions', query: PERIOD }),
}

export const rolesApi = {
  list: op({ method: 'GET', path: '/api/roles/{wid}', query: ['page', 'limit'] }),
  create: op({ method: 'POST', path: '/api/roles/{wid}', body: json<RoleWrite>() }),
  get: op({ method: 'GET', path: ROLE }),
  update: op({ method: 'PUT', path: ROLE, body: json<RoleWrite>() }),
  delete: op({ method: 'DELETE', path: ROLE }),
}
