import { invoke, listen, platformKind } from '../../host'
import { isDownloadEvent, progressTracker } from '../model/progress'
import { readUpdateDescription, type ProgressCallback, type UpdateCheckOutcome, type UpdateDescription } from '../model/update'

export const CHECK_TIMEOUT_MS = 15000

let nextChannel = 1

// Downloads, verifies and installs through the host, reporting progress, then restarts into the
// new version. Errors reach the caller; the running version stays as it is.
export async function installUpdate(update: UpdateDescription, onProgress: ProgressCallback): Promise<void> {
  const channel = `updater://download/${Date.now()}-${nextChannel++}`
  const track = progressTracker(onProgress)
  const unlisten = await listen(channel, (e) => {
    if (isDownloadEvent(e.payload)) track(e.payload)
  })
  try {
    await invoke('plugin:updater|download_and_install', { rid: update.rid, onEvent: channel })
  } finally {
    unlisten()
  }
  await invoke('plugin:process|restart')
}

export async function checkForUpdate(): Promise<UpdateCheckOutcome> {
  if (platformKind() !== 'Desktop') return { status: 'unsupported' }
  try {
    const update = readUpdateDescription(await invoke('plugin:updater|check', { timeout: CHECK_TIMEOUT_MS }))
    if (!update) return { status: 'current' }
    return { status: 'update', update, install: (onProgress) => installUpdate(update, onProgress) }
  } catch (error) {
    console.error('[updater] check failed:', error)
    return { status: 'error', message: error instanceof Error ? error.message : String(error) }
  }
}
