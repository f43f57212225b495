import { afterEach, beforeEach, expect, it } from 'vitest'
import { operationTable, RECORDED_NICKNAME as N, RECORDED_WORKSPACE_ID as W, type OperationRow } from '../../core'
import { dashboardApi, insightsApi } from './index'

const O = `organization_id=${W}`

const rows: OperationRow[] = [
  ['dashboard.get', () => dashboardApi.get(N), `GET /api/dashboard?${O}`],
  ['insights.tickets', () => insightsApi.tickets(N, { range: '30d' }), `GET /api/insights/tickets?${O}&range=30d`],
  ['insights.ticketsByDay', () => insightsApi.ticketsByDay(N, { date: '2026-02-14' }), `GET /api/insights/tickets/day?${O}&date=2026-02-14`],
  [
    'insights.ticketsByRange',
    () => insightsApi.ticketsByRange(N, { from: '2026-02-01', to: '2026-02-14' }),
    `GET /api/insights/tickets/range?${O}&from=2026-02-01&to=2026-02-14`,
  ],
  ['insights.agents', () => insightsApi.agents(N, { range: '7d' }), `GET /api/insights/agents?${O}&range=7d`],
  [
    'insights.agents with a window and team',
    () => insightsApi.agents(N, { range: '30d', from: '2026-02-01', to: '2026-02-14', team_id: 'TM1' }),
    `GET /api/insights/agents?${O}&range=30d&from=2026-02-01&to=2026-02-14&team_id=TM1`,
  ],
  ['insights.participants', () => insightsApi.participants(N, { range: '90d' }), `GET /api/insights/participants?${O}&range=90d`],
  [
    'insights.participantsFull',
    () => insightsApi.participantsFull(N, { search: 'ann lee', type: '' }),
    `GET /api/insights/participants?${O}&range=30d&search=ann%20lee&page=1&limit=20`,
  ],
  [
    'insights.participantsFull with a window',
    () => insightsApi.participantsFull(N, { from: '2026-02-01T00:00', to: '2026-02-14', range: '7d', type: 2, page: 3 }),
    `GET /api/insights/participants?${O}&from=2026-02-01T00%3A00&to=2026-02-14&type=2&page=3&limit=20`,
  ],
  ['insights.sla', () => insightsApi.sla(N, { range: '30d' }), `GET /api/insights/sla?${O}&range=30d`],
]

operationTable({ it, beforeEach, afterEach, expect }, { dashboard: dashboardApi, insights: insightsApi }, rows)
