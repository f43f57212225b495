// SLA figures as every ticket screen words them: duration texts, the list badge and the clock text.
import { formatUnit, i18n } from '../../core'
import '../i18n'
import type { TicketRecord } from './ticket'

function say(key: string, values: Record<string, string> = {}): string {
  return i18n.t(`sla.${key}`, { ns: 'tickets', ...values })
}

export type SlaTone = 'red' | 'amber' | 'green' | 'neutral'

/** Minutes as "45m", "60m", "2h" or "1.5h"; empty for a non-finite value. */
export function slaDuration(minutes: number): string {
  if (!Number.isFinite(minutes)) return ''
  if (minutes > 60) {
    const hours = minutes / 60
    return formatUnit(hours, 'hour', minutes % 60 === 0 ? 0 : 1)
  }
  return formatUnit(minutes, 'minute')
}

function usable(elapsed: unknown, target: unknown): [number, number] | null {
  if (typeof elapsed !== 'number' || typeof target !== 'number' || !(target > 0)) return null
  return [elapsed, target]
}

export interface SlaBadge {
  text: string
  tone: 'red' | 'amber'
  /** Less than 30 minutes left: the board shows it in orange and highlighted. */
  soon: boolean
}

type BadgeTicket = Pick<
  TicketRecord,
  'sla_policy_name' | 'sla_resolution_reached_at' | 'sla_resolution_status' | 'sla_resolution_elapsed_minutes' | 'sla_resolution_target_minutes'
>

/** The resolution-clock badge of desktop cards and board rows ('full'), or of phone cards ('phone'). */
export function slaListBadge(ticket: BadgeTicket, form: 'full' | 'phone' = 'full'): SlaBadge | null {
  const policy = ticket.sla_policy_name
  const state = ticket.sla_resolution_status
  if (!policy || ticket.sla_resolution_reached_at || !state || state === 'na' || state === 'met') return null
  const figures = usable(ticket.sla_resolution_elapsed_minutes, ticket.sla_resolution_target_minutes)
  const prefix = form === 'full' ? say('badge', { policy }) : say('badgeShort')
  if (state === 'breached') {
    const over = figures ? say('over', { time: slaDuration(Math.max(0, figures[0] - figures[1])) }) : null
    const text = prefix + (over ?? say(form === 'full' ? 'breachedTitle' : 'breached'))
    return { text, tone: 'red', soon: false }
  }
  const leftMinutes = figures ? Math.max(0, figures[1] - figures[0]) : null
  const left = leftMinutes === null ? null : say('left', { time: slaDuration(leftMinutes) })
  const text = prefix + (left ?? say(form === 'full' ? 'runningTitle' : 'running'))
  return { text, tone: 'amber', soon: leftMinutes !== null && leftMinutes < 30 }
}

export type SlaClockKind = 'response' | 'resolution'

export interface SlaClockText {
  text: string
  short: string
  tone: SlaTone
}

/** The detail panel's text for one clock, with its short form and colour. */
export function slaClockText(kind: SlaClockKind, state: string | null | undefined, elapsed: unknown, target: unknown): SlaClockText {
  const label = say(`clock.${kind}`)
  const tone: SlaTone = state === 'breached' ? 'red' : state === 'met' ? 'green' : state === 'running' ? 'amber' : 'neutral'
  if (!state || state === 'na') return { text: label, short: '', tone }
  const figures = usable(elapsed, target)
  let short: string
  if (!figures) short = ['met', 'running', 'breached'].includes(state) ? say(state) : state
  else if (state === 'breached') short = say('over', { time: slaDuration(figures[0] - figures[1]) })
  else if (state === 'met') short = say('met')
  else short = say('left', { time: slaDuration(figures[1] - figures[0]) })
  return { text: `${label} • ${short}`, short, tone }
}
