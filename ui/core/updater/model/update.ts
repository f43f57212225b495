// What `plugin:updater|check` answers when a newer version is offered.
export interface UpdateDescription {
  version: string
  currentVersion: string
  notes?: string
  date?: string
  rid: number
}

export type InstallProgress = number | null
export type ProgressCallback = (progress: InstallProgress) => void

export type UpdateCheckOutcome =
  | { status: 'unsupported' }
  | { status: 'current' }
  | { status: 'update'; update: UpdateDescription; install: (onProgress: ProgressCallback) => Promise<void> }
  | { status: 'error'; message: string }

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

// The host's answer crosses a process boundary: take only a well-formed offer.
export function readUpdateDescription(value: unknown): UpdateDescription | null {
  if (value === null || value === undefined) return null
  if (!isRecord(value)) throw new Error('the updater answered something that is not an update')
  const { version, currentVersion, body, date, rid } = value
  if (typeof version !== 'string' || typeof currentVersion !== 'string' || typeof rid !== 'number') {
    throw new Error('the updater answered an incomplete update')
  }
  const update: UpdateDescription = { version, currentVersion, rid }
  if (typeof body === 'string') update.notes = body
  if (typeof date === 'string') update.date = date
  return update
}
