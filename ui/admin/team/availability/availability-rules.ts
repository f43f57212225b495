// The fixed rules of check-in, idleness and duty texts, free of timers and requests so they can be
// read (and tested) as tables.

export const IDLE_AFTER_MS = 900_000
export const IDLE_CHECK_MS = 30_000
export const ACTIVITY_POST_GAP_MS = 30_000
export const IDLE_UNDO_WINDOW_MS = 3_600_000
export const CHANNEL_NAME = 'quelt-availability'

export interface AvailabilityState {
  available: boolean
  reason: string
  changedAt: string | null
  loaded: boolean
  saving: boolean
  nickname: string
  unsupported: boolean
}

export const INITIAL_STATE: AvailabilityState = {
  available: false,
  reason: 'manual',
  changedAt: null,
  loaded: false,
  saving: false,
  nickname: '',
  unsupported: false,
}

/** An answer to Get or Set: 403 marks the server as without availability, other failures change nothing. */
export function applyResponse(state: AvailabilityState, status: number, body: unknown, nickname: string): AvailabilityState {
  if (status === 403) return { ...state, unsupported: true }
  if (status < 200 || status > 299) return state
  const data = body !== null && typeof body === 'object' ? (body as Record<string, unknown>)['data'] : undefined
  if (data === null || typeof data !== 'object') return state
  const d = data as Record<string, unknown>
  return {
    ...state,
    available: Boolean(d['available']),
    reason: typeof d['reason'] === 'string' && d['reason'] !== '' ? d['reason'] : 'manual',
    changedAt: typeof d['changed_at'] === 'string' ? d['changed_at'] : null,
    loaded: true,
    unsupported: false,
    nickname,
  }
}

/** Timer tick: a loaded, checked-in state with no change in flight goes idle after 15 minutes without activity. */
export function shouldGoIdle(state: AvailabilityState, now: number, lastActivity: number): boolean {
  return state.loaded && state.available && !state.saving && now - lastActivity >= IDLE_AFTER_MS
}

/** Activity: an idle check-out of under an hour (with a known time) is undone. */
export function shouldReturnFromIdle(state: AvailabilityState, now: number): boolean {
  if (!state.loaded || state.available || state.saving || state.reason !== 'idle' || !state.changedAt) return false
  const changed = Date.parse(state.changedAt)
  return !Number.isNaN(changed) && now - changed < IDLE_UNDO_WINDOW_MS
}

export type ChannelMessage = { type: 'activity'; at?: number } | { type: 'state'; nickname: string; available: boolean; reason?: string }

export function readChannelMessage(value: unknown): ChannelMessage | null {
  if (value === null || typeof value !== 'object') return null
  const m = value as Record<string, unknown>
  if (m['type'] === 'activity') return typeof m['at'] === 'number' ? { type: 'activity', at: m['at'] } : { type: 'activity' }
  if (m['type'] === 'state' && typeof m['nickname'] === 'string' && typeof m['available'] === 'boolean') {
    const reason = typeof m['reason'] === 'string' ? m['reason'] : undefined
    return { type: 'state', nickname: m['nickname'], available: m['available'], ...(reason ? { reason } : {}) }
  }
  return null
}

/** Another window's accepted change, mirrored when it is about the same workspace. */
export function mirrorState(state: AvailabilityState, message: Extract<ChannelMessage, { type: 'state' }>, nowIso: string): AvailabilityState {
  if (message.nickname !== state.nickname) return state
  return { ...state, available: message.available, reason: message.reason ?? 'manual', changedAt: nowIso }
}

/** "—", "<1m", "{m}m", "{h}h", "{h}h {m}m". */
export function dutyDuration(seconds: number | null | undefined): string {
  if (!seconds || seconds <= 0 || !Number.isFinite(seconds)) return '—'
  if (seconds < 60) return '<1m'
  const h = Math.floor(seconds / 3600)
  const m = Math.floor((seconds % 3600) / 60)
  if (h === 0) return `${m}m`
  if (m === 0) return `${h}h`
  return `${h}h ${m}m`
}

const KNOWN_REASONS = ['manual', 'idle', 'logout', 'offline', 'deactivated']

/** The message key of a finished session's end, or the reason itself (`literal`) when it is not one of ours. */
export function endReasonLabel(reason: string | null | undefined): { key: string } | { literal: string } {
  if (reason && KNOWN_REASONS.includes(reason)) return { key: `duty.end.${reason}` }
  return { literal: reason ?? '' }
}

/** Message keys of the team catalogue; `hover` null shows none. */
export interface PresenceLabel {
  label: string
  tone: 'green' | 'amber' | 'grey' | 'none'
  hover: string | null
}

export function presenceLabel(entry: { available: boolean; online: boolean } | undefined): PresenceLabel {
  if (!entry) return { label: 'presence.none', tone: 'none', hover: null }
  if (entry.available && entry.online) return { label: 'presence.checkedIn', tone: 'green', hover: 'presence.checkedInHover' }
  if (entry.available) return { label: 'presence.checkedInOffline', tone: 'amber', hover: 'presence.checkedInOfflineHover' }
  if (entry.online) return { label: 'presence.awayOnline', tone: 'grey', hover: 'presence.awayHover' }
  return { label: 'presence.away', tone: 'grey', hover: 'presence.awayHover' }
}

/** The message key of the check-in control's line under its title. */
export function checkInLine(state: Pick<AvailabilityState, 'available' | 'reason'>): string {
  if (state.available) return 'checkIn.lineOnDuty'
  if (state.reason === 'idle') return 'checkIn.lineIdle'
  if (state.reason === 'offline') return 'checkIn.lineOffline'
  return 'checkIn.lineAway'
}
