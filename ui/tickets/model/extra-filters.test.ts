import { expect, it } from 'vitest'
import { extraFilterParams, type TicketFilterChoice } from './extra-filters'

const cases: [label: string, choice: TicketFilterChoice, params: Record<string, string>][] = [
  ['nothing chosen', {}, {}],
  ['empty and null values', { slaPolicyId: '', assignedAgentId: null, ticketStatusIds: [], customFields: [], systemStatus: '' }, {}],
  ['system status 0 is a value', { systemStatus: 0 }, { system_status: '0' }],
  ['statuses joined by commas', { ticketStatusIds: ['s1', 's2'] }, { ticket_status_ids: 's1,s2' }],
  ['nearing without minutes gets 60', { slaNearing: '1' }, { sla_nearing: '1', sla_nearing_minutes: '60' }],
  ['nearing with its minutes', { slaNearing: 'soon', slaNearingMinutes: '15' }, { sla_nearing: 'soon', sla_nearing_minutes: '15' }],
  ['minutes that are not a positive whole number', { slaNearing: '1', slaNearingMinutes: -5 }, { sla_nearing: '1', sla_nearing_minutes: '60' }],
  ['minutes without nearing are not sent', { slaNearingMinutes: 30 }, {}],
  ['flags', { participantOnly: true, slaBreached: true }, { participant_only: 'true', sla_breached: 'any' }],
  ['flags off', { participantOnly: false, slaBreached: false }, {}],
]

it.each(cases)('%s', (_label, choice, params) => {
  expect(extraFilterParams(choice)).toEqual(params)
})

it('matches option-like fields exactly and text fields partially, with trimmed values', () => {
  const types = ['select', 'radio', 'checkbox', 'number', 'date', 'datetime', 'text', 'multi_select', 'email', 'multi_line']
  const params = extraFilterParams({
    customFields: types.map((field_type, i) => ({ field_definition_id: `f${i}`, value: ` v${i} `, field_type })),
  })
  const sent = JSON.parse(params.cf_filters ?? '[]') as { field_definition_id: string; value: string; op: string }[]
  expect(sent.map((f) => f.op)).toEqual(['eq', 'eq', 'eq', 'eq', 'eq', 'eq', 'ilike', 'ilike', 'ilike', 'ilike'])
  expect(sent[0]).toEqual({ field_definition_id: 'f0', value: 'v0', op: 'eq' })
})
