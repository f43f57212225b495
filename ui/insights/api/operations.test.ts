import { afterEach, beforeEach, expect, it } from 'vitest'
import { operationNames, recordRequests, RECORDED_NICKNAME as N, RECORDED_WORKSPACE_ID as W, type RequestRecorder } from '../../core'
import { dashboardApi, insightsApi } from './index'

const O = `organization_id=${W}`

type Row = [name: string, call: () => Promise<Response>, line: string]
const rows: Row[] = [
  ['dashboard.get', () => dashboardApi.get(N), `GET /api/dashboard?${O}`],
  ['insights.tickets', () => insightsApi.tickets(N, { range: '30d' }), `GET /api/insights/tickets?${O}&range=30d`],
  ['insights.ticketsByDay', () => insightsApi.ticketsByDay(N, { date: '2026-02-14' }), `GET /api/insights/tickets/day?${O}&date=2026-02-14`],
  ['insights.ticketsByRange', () => insightsApi.ticketsByRange(N, { from: '2026-02-01', to: '2026-02-14' }),
    `GET /api/insights/tickets/range?${O}&from=2026-02-01&to=2026-02-14`],
  ['insights.agents', () => insightsApi.agents(N, { range: '7d' }), `GET /api/insights/agents?${O}&range=7d`],
  ['insights.agents with a window and team', () => insightsApi.agents(N, { range: '30d', from: '2026-02-01', to: '2026-02-14', team_id: 'TM1' }),
    `GET /api/insights/agents?${O}&range=30d&from=2026-02-01&to=2026-02-14&team_id=TM1`],
  ['insights.participants', () => insightsApi.participants(N, { range: '90d' }), `GET /api/insights/participants?${O}&range=90d`],
  ['insights.participantsFull', () => insightsApi.participantsFull(N, { search: 'ann lee', type: '' }),
    `GET /api/insights/participants?${O}&range=30d&search=ann%20lee&page=1&limit=20`],
  ['insights.participantsFull with a window', () => insightsApi.participantsFull(N, { from: '2026-02-01T00:00', to: '2026-02-14', range: '7d', type: 2, page: 3 }),
    `GET /api/insights/participants?${O}&from=2026-02-01T00%3A00&to=2026-02-14&type=2&page=3&limit=20`],
  ['insights.sla', () => insightsApi.sla(N, { range: '30d' }), `GET /api/insights/sla?${O}&range=30d`],
]

let recorder: RequestRecorder
beforeEach(() => {
  localStorage.clear()
  recorder = recordRequests()
})
afterEach(() => recorder.restore())

it.each(rows)('%s sends the indexed request', async (_name, call, line) => {
  await call()
  expect(recorder.sent.map((s) => [s.line, s.bodyKind])).toEqual([[line, 'none']])
})

it('lists every insights operation', () => {
  const named = new Set(rows.map(([name]) => name.split(' ')[0]))
  expect([...named].sort()).toEqual(operationNames({ dashboard: dashboardApi, insights: insightsApi }).sort())
})
