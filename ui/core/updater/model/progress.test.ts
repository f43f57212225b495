import { describe, expect, it } from 'vitest'
import { progressFill, progressLabel, progressTracker, type DownloadEvent } from './progress'

const started = (contentLength?: number): DownloadEvent => ({ event: 'Started', data: contentLength === undefined ? {} : { contentLength } })
const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } })
const finished: DownloadEvent = { event: 'Finished' }

function run(events: DownloadEvent[]) {
  const reports: (number | null)[] = []
  const track = progressTracker((p) => reports.push(p))
  events.forEach(track)
  return reports
}

describe('install progress', () => {
  it.each([
    { name: 'a known size', events: [started(1000), chunk(250), chunk(500), chunk(250), finished], reports: [0, 0.25, 0.75, 1, 1] },
    { name: 'no contentLength', events: [started(), chunk(250), chunk(500), finished], reports: [null, null, null, 1] },
    { name: 'a zero contentLength', events: [started(0), chunk(10), finished], reports: [null, null, 1] },
    { name: 'more bytes than announced', events: [started(100), chunk(80), chunk(80), finished], reports: [0, 0.8, 1, 1] },
    { name: 'a second download after the first', events: [started(10), chunk(10), started(40), chunk(10)], reports: [0, 1, 0, 0.25] },
  ])('reports $name', ({ events, reports }) => {
    expect(run(events)).toEqual(reports)
  })
})

describe('progress display', () => {
  it.each([
    { progress: null, label: 'Downloading…', fill: 100 },
    { progress: 0, label: '0%', fill: 0 },
    { progress: 0.424, label: '42%', fill: 42.4 },
    { progress: 0.995, label: '100%', fill: 99.5 },
    { progress: 1, label: 'Installing, the app will restart…', fill: 100 },
  ])('shows $label at $progress', ({ progress, label, fill }) => {
    expect(progressLabel(progress)).toBe(label)
    expect(progressFill(progress)).toBeCloseTo(fill)
  })
})
