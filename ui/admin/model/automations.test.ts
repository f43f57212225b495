import { describe, expect, it } from 'vitest'
import {
  appAction,
  appBadge,
  buildConfig,
  deliveryFrom,
  initialValues,
  initials,
  normalStatus,
  outcomeLabel,
  ruleBadge,
  ruleSave,
  sourceAppLabel,
  splitFieldErrors,
  type AppEntry,
} from './automations'
import type { AutomationAction } from './integration'

const action: AutomationAction = {
  key: 'create_ticket',
  label: 'Create a ticket',
  description: '',
  event_types: ['form.submitted', 'other'],
  source_apps: ['sitekit'],
  fields: [
    { name: 'priority', label: 'Priority', type: 'enum', required: true, options: ['low', 'high'], default: 'low', description: '' },
    { name: 'status_id', label: 'Status', type: 'text', required: false, default: null, description: '', source: 'ticket_statuses' },
    { name: 'include_details', label: 'Details', type: 'bool', required: false, default: true, description: '' },
    { name: 'max', label: 'Max', type: 'int', required: false, default: null, description: '' },
  ],
}

describe('labels', () => {
  it.each([
    ['ticket_created', 'ticket created'],
    ['no_rule', 'no rule'],
    ['', ''],
    [undefined, ''],
  ])('outcome %j', (outcome, text) => expect(outcomeLabel(outcome)).toBe(text))

  it.each([
    ['sitekit', 'Quelt Sites'],
    ['quelt-projects', 'QueltProjects'],
    ['quelt-desk', 'QueltDesk'],
    ['erp-x', 'erp-x'],
    ['', null],
  ])('source app %j', (key, label) => expect(sourceAppLabel(key)).toBe(label))

  it('delivery source: the reference, else the event type', () => {
    expect(deliveryFrom({ source_ref: 'form-1', event_type: 'x' })).toBe('form-1')
    expect(deliveryFrom({ source_ref: '', event_type: 'form.submitted' })).toBe('form.submitted')
  })

  it.each([
    [undefined, 'notSetUp'],
    [{ id: 'r', action_key: 'create_ticket', enabled: true, config: {} }, 'active'],
    [{ id: 'r', action_key: 'create_ticket', enabled: false, config: {} }, 'paused'],
  ])('rule badge %#', (rule, badge) => expect(ruleBadge(rule)).toBe(badge))

  it('initials of the first two words', () => expect(initials('quelt sites shop')).toBe('QS'))
})

describe('rule editor', () => {
  it('starts from the rule, else the defaults, else empty', () => {
    expect(initialValues(action, undefined)).toEqual({ priority: 'low', status_id: '', include_details: 'true', max: '' })
    expect(initialValues(action, { id: 'r', action_key: 'create_ticket', enabled: true, config: { priority: 'high', max: 3 } })).toMatchObject({
      priority: 'high',
      max: '3',
    })
  })

  it('saves typed values and omits empty fields; all empty sends an empty object', () => {
    expect(buildConfig(action.fields, { priority: ' high ', status_id: '', include_details: 'false', max: '7' })).toEqual({
      priority: 'high',
      include_details: false,
      max: 7,
    })
    expect(buildConfig(action.fields, {})).toEqual({})
    expect(ruleSave(action, {}, false)).toEqual({
      source_app: 'sitekit',
      source_event_type: 'form.submitted',
      action_key: 'create_ticket',
      config: {},
      enabled: false,
    })
  })
})

describe('connected apps', () => {
  const SELF = 'me'
  const app = (over: Partial<AppEntry>): AppEntry => ({
    app_id: 'a',
    name: 'Quelt Sites',
    slug: 'sitekit',
    logo_url: null,
    description: null,
    ...over,
  })
  it.each([
    [app({ app_id: SELF }), 'self', 'none'],
    [app({ connect: { connected_app_ids: [SELF] } }), 'connected', 'disconnect'],
    [app({ connect: { available: true, connected: false, connectable: true } }), 'available', 'connect'],
    [app({ connect: { available: true, connected: true } }), 'connected', 'disconnect'],
    [app({ connect: { available: false } }), 'notConnectable', 'unavailable'],
  ])('badge and action %#', (a, badge, act) => {
    expect(appBadge(a, SELF)).toBe(badge)
    expect(appAction(a, SELF)).toBe(act)
  })
})

describe('status answer', () => {
  it('a partial answer still gives every tile a number', () => {
    expect(normalStatus({ outbox: { pending: 3 } as never })).toEqual({
      broker_configured: false,
      outbox: { published: 0, pending: 3, failed: 0 },
      supported_scopes: [],
      recent_failures: [],
    })
    expect(normalStatus(null).outbox.failed).toBe(0)
  })
})

describe('refused save', () => {
  it.each([
    [{ priority: 'Pick one' }, { priority: 'Pick one' }, []],
    [{ source_app: 'Not a source' }, {}, ['source_app: Not a source']],
    [{ max: 'Too big', source_event_type: 'Not an event' }, { max: 'Too big' }, ['source_event_type: Not an event']],
    [{}, {}, []],
  ])('%j marks %j and leaves %j for the form error', (errors, marked, unplaced) => {
    expect(splitFieldErrors(action.fields, errors)).toEqual({ marked, unplaced })
  })
})
