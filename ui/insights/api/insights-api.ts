import { op } from '../../core'

const RANGE = ['organization_id', 'range'] as const

export const dashboardApi = {
  get: op({ method: 'GET', path: '/api/dashboard', query: ['organization_id'] }),
}

export const insightsApi = {
  tickets: op({ method: 'GET', path: '/api/insights/tickets', query: RANGE }),
  ticketsByDay: op({ method: 'GET', path: '/api/insights/tickets/day', query: ['organization_id', 'date'] }),
  ticketsByRange: op({ method: 'GET', path: '/api/insights/tickets/range', query: ['organization_id', 'from', 'to'] }),
  agents: op({
    method: 'GET',
    path: '/api/insights/agents',
    query: ['organization_id', 'range', { key: 'from', optional: 'empty' }, { key: 'to', optional: 'empty' }, { key: 'team_id', optional: 'empty' }],
  }),
  participants: op({ method: 'GET', path: '/api/insights/participants', query: RANGE }),
  participantsFull: op({
    method: 'GET',
    path: '/api/insights/participants',
    query: [
      'organization_id',
      { key: 'from', optional: 'empty' },
      { key: 'to', optional: 'empty' },
      { key: 'range', default: '30d', unless: ['from', 'to'] },
      { key: 'type', optional: 'empty' },
      { key: 'search', optional: 'empty' },
      { key: 'page', default: 1 },
      { key: 'limit', default: 20 },
    ],
  }),
  sla: op({ method: 'GET', path: '/api/insights/sla', query: RANGE }),
}
