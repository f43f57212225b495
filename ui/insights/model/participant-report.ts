// The participant report's client side: rows narrowed on the loaded page, status and last-read texts.
import { i18n } from '../../core'
import '../i18n'
import type { ParticipantReport } from './insights'

const say = (key: string, count?: number) => i18n.t(`pr.${key}`, { ns: 'insights', count })

export type ParticipantStatus = 'all' | 'open' | 'pending' | 'closed'
type Row = ParticipantReport['ticket_rows'][number]

function inStatus(systemStatus: number, s: ParticipantStatus): boolean {
  if (s === 'open') return systemStatus >= 0 && systemStatus <= 2
  if (s === 'pending') return systemStatus === 3
  if (s === 'closed') return systemStatus === 4
  return true
}

/** The loaded rows of the chosen person (by name or e-mail text) and ticket status. */
export function participantRows(rows: Row[], who: string, status: ParticipantStatus): Row[] {
  const q = who.trim().toLowerCase()
  return rows.filter((r) => inStatus(r.system_status, status) && (!q || `${r.user_name} ${r.user_email}`.toLowerCase().includes(q)))
}

export function statusText(r: Pick<Row, 'ticket_status' | 'system_status'>): string {
  if (r.ticket_status) return r.ticket_status
  return say(r.system_status <= 2 ? 'stateOpen' : r.system_status === 3 ? 'statePending' : r.system_status === 4 ? 'stateClosed' : 'stateUnknown')
}

/** "Never", "Just now", "{m}m ago", "{h}h ago", "{d}d ago". */
export function lastReadText(iso: string | null | undefined, now: number = Date.now()): string {
  if (!iso) return say('never')
  const minutes = Math.floor((now - Date.parse(iso)) / 60_000)
  if (minutes < 1) return say('justNow')
  if (minutes < 60) return say('minutesAgo', minutes)
  if (minutes < 24 * 60) return say('hoursAgo', Math.floor(minutes / 60))
  return say('daysAgo', Math.floor(minutes / 1440))
}
