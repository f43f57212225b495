import type { InstallProgress } from './update'

// Messages on the download channel, as the host sends them.
export type DownloadEvent =
  { event: 'Started'; data?: { contentLength?: number } } | { event: 'Progress'; data: { chunkLength: number } } | { event: 'Finished' }

export function isDownloadEvent(value: unknown): value is DownloadEvent {
  if (typeof value !== 'object' || value === null) return false
  const event = (value as { event?: unknown }).event
  if (event === 'Started' || event === 'Finished') return true
  const data = (value as { data?: { chunkLength?: unknown } }).data
  return event === 'Progress' && typeof data?.chunkLength === 'number'
}

// Turns the channel's messages into a progress from 0 to 1, or null while the size is unknown.
export function progressTracker(report: (progress: InstallProgress) => void): (message: DownloadEvent) => void {
  let total = 0
  let received = 0
  return (message) => {
    switch (message.event) {
      case 'Started':
        total = message.data?.contentLength ?? 0
        received = 0
        report(total > 0 ? 0 : null)
        break
      case 'Progress':
        received += message.data.chunkLength
        report(total > 0 ? Math.min(1, received / total) : null)
        break
      case 'Finished':
        report(1)
        break
    }
  }
}

export const DOWNLOADING_LABEL = 'Downloading…'
export const RESTARTING_LABEL = 'Installing, the app will restart…'

export function progressLabel(progress: InstallProgress): string {
  if (progress === null) return DOWNLOADING_LABEL
  if (progress >= 1) return RESTARTING_LABEL
  return `${Math.round(progress * 100)}%`
}

// The bar is full while the size is unknown, so the user sees activity rather than an empty bar.
export function progressFill(progress: InstallProgress): number {
  return progress === null ? 100 : Math.max(0, Math.min(100, progress * 100))
}
