import { keepPreviousData, useQuery } from '@tanstack/react-query'
import { availabilityApi, type AgentTeam, type DutyPeriod, type DutyTotal } from '../../../admin'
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

/** The duty calls' period: the range, or the window beside "30d". */
export function dutyPeriodOf(period: Period): DutyPeriod {
  const a = callsFor(period).agents
  return a.from !== undefined && a.to !== undefined ? { range: a.range, from: a.from, to: a.to } : { range: a.range }
}

/** Each agent's time checked in during the period; a failure reads as nobody on duty. */
export function useDutyTotals(nickname: string, period: Period, enabled = true): DutyTotal[] {
  const duty = dutyPeriodOf(period)
  const query = useQuery({
    enabled,
    queryKey: serviceKey(nickname, 'insights', 'duty', { ...duty }),
    queryFn: async () => {
      try {
        const body = await serviceData<{ data?: DutyTotal[] }>(() => availabilityApi.duty(nickname, { from: '', to: '', ...duty }), '')
        return Array.isArray(body.data) ? body.data : []
      } catch {
        return []
      }
    },
  })
  return query.data ?? NO_DUTY
}

const NO_DUTY: DutyTotal[] = []

/**
 * The selected team's agent figures for the period. Keyed by period, team and membership, so a
 * superseded answer never reaches the screen and a membership change asks again.
 */
export function useTeamInsights(nickname: string, period: Period, team: AgentTeam | null, fallback: string) {
  const duty = dutyPeriodOf(period)
  const members = team ? team.members.map((m) => m.id).sort() : []
  return useQuery({
    enabled: team !== null,
    queryKey: serviceKey(nickname, 'insights', 'team', { ...duty, team: team?.id ?? '', members: members.join(',') }),
    queryFn: async () =>
      (
        await data<{ agents?: AgentInsight[] }>(
          () => insightsApi.agents(nickname, { range: duty.range ?? '30d', from: duty.from ?? '', to: duty.to ?? '', team_id: team?.id ?? '' }),
          fallback,
        )
      ).agents ?? [],
  })
}
