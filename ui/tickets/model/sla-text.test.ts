import { describe, expect, it } from 'vitest'
import { slaClockText, slaDuration, slaListBadge } from './sla-text'

describe('slaDuration', () => {
  it.each([
    [0, '0m'],
    [45, '45m'],
    [60, '60m'],
    [61, '1.0h'],
    [90, '1.5h'],
    [120, '2h'],
    [125, '2.1h'],
    [1440, '24h'],
    [-5, '-5m'],
    [Number.NaN, ''],
    [Number.POSITIVE_INFINITY, ''],
  ])('%s minutes read %j', (minutes, text) => {
    expect(slaDuration(minutes)).toBe(text)
  })
})

describe('slaListBadge', () => {
  const base = { sla_policy_name: 'Gold', sla_resolution_status: 'running', sla_resolution_elapsed_minutes: 30, sla_resolution_target_minutes: 90 }
  it.each([
    ['running with figures', {}, 'full', 'SLA Gold • 60m left', 'amber'],
    ['running, phone card', {}, 'phone', 'SLA 60m left', 'amber'],
    ['breached with figures', { sla_resolution_status: 'breached', sla_resolution_elapsed_minutes: 210 }, 'full', 'SLA Gold • 2h over', 'red'],
    ['breached, phone card', { sla_resolution_status: 'breached', sla_resolution_elapsed_minutes: 210 }, 'phone', 'SLA 2h over', 'red'],
    ['breached, target 0', { sla_resolution_status: 'breached', sla_resolution_target_minutes: 0 }, 'full', 'SLA Gold • Breached', 'red'],
    ['breached, phone, no figures', { sla_resolution_status: 'breached', sla_resolution_target_minutes: 0 }, 'phone', 'SLA breached', 'red'],
    ['running without elapsed', { sla_resolution_elapsed_minutes: undefined }, 'full', 'SLA Gold • Running', 'amber'],
    ['running, phone, no figures', { sla_resolution_elapsed_minutes: undefined }, 'phone', 'SLA running', 'amber'],
    ['past target but still running', { sla_resolution_elapsed_minutes: 100 }, 'full', 'SLA Gold • 0m left', 'amber'],
  ] as const)('%s', (_name, patch, form, text, tone) => {
    expect(slaListBadge({ ...base, ...patch }, form)).toMatchObject({ text, tone })
  })

  it.each([
    ['no policy', { sla_policy_name: '' }],
    ['met', { sla_resolution_status: 'met' }],
    ['na', { sla_resolution_status: 'na' }],
    ['no state', { sla_resolution_status: undefined }],
    ['resolution reached', { sla_resolution_reached_at: '2026-01-01T00:00:00Z' }],
  ])('no badge: %s', (_name, patch) => {
    expect(slaListBadge({ ...base, ...patch })).toBeNull()
  })

  it('marks less than 30 minutes left as soon', () => {
    expect(slaListBadge({ ...base, sla_resolution_elapsed_minutes: 61 })?.soon).toBe(true)
    expect(slaListBadge({ ...base, sla_resolution_elapsed_minutes: 60 })?.soon).toBe(false)
  })
})

describe('slaClockText', () => {
  it.each([
    ['response', 'na', 10, 60, 'Resp SLA', '', 'neutral'],
    ['response', undefined, 10, 60, 'Resp SLA', '', 'neutral'],
    ['response', 'running', 10, 60, 'Resp SLA • 50m left', '50m left', 'amber'],
    ['resolution', 'breached', 300, 120, 'Resolution SLA • 3h over', '3h over', 'red'],
    ['resolution', 'met', 30, 120, 'Resolution SLA • met', 'met', 'green'],
    ['response', 'running', undefined, 60, 'Resp SLA • running', 'running', 'amber'],
    ['response', 'breached', 10, 0, 'Resp SLA • breached', 'breached', 'red'],
    ['resolution', 'paused', 10, 60, 'Resolution SLA • 50m left', '50m left', 'neutral'],
  ] as const)('%s %s %s/%s', (kind, state, elapsed, target, text, short, tone) => {
    expect(slaClockText(kind, state, elapsed, target)).toEqual({ text, short, tone })
  })
})
