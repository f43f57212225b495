// The Teams tab's view of one team: its members joined with the team-filtered agent figures, their
// order, and the tiles summing them.
import type { AgentAvailability, AgentTeam, DutyTotal } from '../../admin'
import type { AgentInsight } from './insights'

type Presence = Pick<AgentAvailability, 'agent_id' | 'available' | 'online'>

const EMPTY: Omit<AgentInsight, 'agent_id' | 'name'> = {
  rank: 0,
  assigned: 0,
  resolved: 0,
  open: 0,
  breached_now: 0,
  first_response_hours: null,
  resolution_hours: null,
  response_compliance: -1,
  resolution_compliance: -1,
  score: 0,
}

/** One row per member: a member without figures counts zeros and no compliance. */
export function teamRows(team: AgentTeam, insights: AgentInsight[], language?: string): AgentInsight[] {
  const byId = new Map(insights.map((a) => [a.agent_id, a]))
  const rows = team.members.map((m) => {
    const found = byId.get(m.id)
    return { ...EMPTY, ...found, agent_id: m.id, name: m.name || found?.name || m.email }
  })
  return rows.sort(
    (a, b) =>
      Number(b.assigned > 0) - Number(a.assigned > 0) || b.score - a.score || b.resolved - a.resolved || a.name.localeCompare(b.name, language),
  )
}

/** Σ(metric × weight) / Σ(weight) over the members that have the metric; 0 when none has. */
export function teamAverage(rows: AgentInsight[], metric: 'first_response_hours' | 'resolution_hours'): number {
  let sum = 0
  let weights = 0
  for (const r of rows) {
    const value = r[metric]
    if (!value) continue
    const weight = metric === 'first_response_hours' ? r.assigned : r.resolved
    sum += value * weight
    weights += weight
  }
  return weights === 0 ? 0 : sum / weights
}

export interface TeamTiles {
  agents: number
  assigned: number
  resolved: number
  open: number
  firstResponse: number
  resolution: number
  overNow: number
  onDutySeconds: number
  checkedInNow: number
}

export function teamTiles(team: AgentTeam, rows: AgentInsight[], duty: DutyTotal[], presence: Presence[]): TeamTiles {
  const ids = new Set(team.members.map((m) => m.id))
  const sum = (key: 'assigned' | 'resolved' | 'open' | 'breached_now') => rows.reduce((n, r) => n + r[key], 0)
  return {
    agents: team.member_count,
    assigned: sum('assigned'),
    resolved: sum('resolved'),
    open: sum('open'),
    firstResponse: teamAverage(rows, 'first_response_hours'),
    resolution: teamAverage(rows, 'resolution_hours'),
    overNow: sum('breached_now'),
    onDutySeconds: duty.filter((d) => ids.has(d.agent_id)).reduce((n, d) => n + (d.on_duty_seconds || 0), 0),
    checkedInNow: presence.filter((p) => ids.has(p.agent_id) && p.available && p.online).length,
  }
}

/** Each agent's time on duty in the period by id; an agent without an entry has none. */
export function dutyById(duty: DutyTotal[]): Map<string, number> {
  return new Map(duty.map((d) => [d.agent_id, d.on_duty_seconds || 0]))
}
