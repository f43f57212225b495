import { keepPreviousData, useQuery } from '@tanstack/react-query'
import { serviceData, serviceKey } from '../../../core'
import { insightsApi } from '../../api'
import type { AgentInsight, ParticipantInsights, SlaInsights, TicketInsights } from '../../model/insights'
import { callsFor, type Period } from '../../model/period'

export interface InsightsData {
  tickets: TicketInsights
  dayMode: boolean
  agents: AgentInsight[]
  participants: ParticipantInsights
  sla: SlaInsights
}

async function data<T>(call: () => Promise<Response>, fallback: string): Promise<T> {
  return (await serviceData<{ data: T }>(call, fallback)).data
}

/** The four calls of a period in parallel; one failure fails the whole load. */
export async function loadInsights(nickname: string, period: Period, fallback: string): Promise<InsightsData> {
  const calls = callsFor(period)
  const t = calls.tickets
  const [tickets, agents, participants, sla] = await Promise.all([
    data<TicketInsights>(
      () =>
        t.kind === 'range'
          ? insightsApi.tickets(nickname, { range: t.range })
          : t.kind === 'window'
            ? insightsApi.ticketsByRange(nickname, { from: t.from, to: t.to })
            : insightsApi.ticketsByDay(nickname, { date: t.date }),
      fallback,
    ),
    data<{ agents: AgentInsight[] }>(
      () => insightsApi.agents(nickname, { range: calls.agents.range, from: calls.agents.from ?? '', to: calls.agents.to ?? '', team_id: '' }),
      fallback,
    ),
    data<ParticipantInsights>(() => insightsApi.participants(nickname, { range: calls.participants }), fallback),
    data<SlaInsights>(() => insightsApi.sla(nickname, { range: calls.sla }), fallback),
  ])
  return { tickets, dayMode: t.kind === 'day' || tickets.date !== undefined, agents: agents.agents ?? [], participants, sla }
}

/** Keyed by the period: only the latest period's answers reach the screen. */
export function useInsights(nickname: string, period: Period, fallback: string, enabled = true) {
  return useQuery({
    enabled,
    queryKey: serviceKey(nickname, 'insights', 'period', { ...period }),
    queryFn: () => loadInsights(nickname, period, fallback),
    placeholderData: keepPreviousData,
  })
}
