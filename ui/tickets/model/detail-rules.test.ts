import { describe, expect, it } from 'vitest'
import { copyText, hasProgressed, shortDescription, statusFamily, timeline } from './detail-rules'
import { createBody, editBody, fieldErrors, nextNumberOf, sizeText } from './ticket-forms'
import type { StatusReference, TicketRecord } from './ticket'

const statuses: StatusReference[] = [
  { id: 'o', name: 'Open', system_status: 0, order_number: 1 },
  { id: 'p', name: 'In Progress', system_status: 1, order_number: 2 },
]
const entry = (id: string, name: string, at: string, by: string | null = 'Ann') => ({
  ticket_status_id: id,
  status_name: name,
  changed_at: at,
  changed_by_name: by,
})

describe('status timeline', () => {
  it('orders entries by time; the last is current, the first is first', () => {
    const nodes = timeline([entry('p', 'In Progress', '2026-12-02T00:00:00Z'), entry('o', 'Open', '2026-12-01T00:00:00Z', null)], {
      name: 'In Progress',
      id: 'p',
      createdAt: '',
    })
    expect(nodes.map((n) => [n.name, n.current, n.first])).toEqual([
      ['Open', false, true],
      ['In Progress', true, false],
    ])
  })
  it.each([
    ['no status at all', { name: '', id: '', createdAt: 'c' }, []],
    ['a status name', { name: 'Open', id: '', createdAt: 'c' }, [{ name: 'Open', at: 'c', by: null, current: true, first: true }]],
    ['only an id', { name: '', id: 'o', createdAt: 'c' }, [{ name: 'Open', at: 'c', by: null, current: true, first: true }]],
  ])('without history: %s', (_, status, expected) => {
    expect(timeline([], status)).toEqual(expected)
  })
  it.each([
    ['only Open in the history', [entry('o', 'Open', 'a')], false],
    ['been elsewhere', [entry('o', 'Open', 'a'), entry('p', 'In Progress', 'b')], true],
    ['no history', [], false],
  ])('locked back to Open: %s', (_, entries, locked) => {
    expect(hasProgressed(statuses, entries)).toBe(locked)
  })
})

describe('detail texts', () => {
  it.each([
    ['Open', 'blue'],
    ['In Progress', 'yellow'],
    ['inprogress', 'yellow'],
    ['Resolved', 'green'],
    ['Closed', 'gray'],
    ['Waiting', 'grape'],
    ['Waiting for Customer', 'grape'],
    ['In Review', 'slate'],
  ])('%s is %s', (name, family) => {
    expect(statusFamily(name)).toBe(family)
  })
  it('copies the facts that are present', () => {
    expect(copyText({ number: 'T-1', title: 'Hi', status: '', customer: 'Acme', code: 'C1', assignee: null, createdAt: 'x' }, () => 'local')).toBe(
      'Ticket: T-1\nTitle: Hi\nStatus: Open\nCustomer: C1 · Acme\nCreated At: local',
    )
  })
  it('cuts long descriptions at 120 characters', () => {
    expect(shortDescription('a'.repeat(120))).toEqual({ text: 'a'.repeat(120), cut: false })
    expect(shortDescription(`${'a'.repeat(119)} bbb`)).toEqual({ text: `${'a'.repeat(119)}…`, cut: true })
  })
})

describe('form bodies', () => {
  const t = {
    id: 'x',
    ticket_number: 'T',
    title: 'Old',
    created_at: '',
    ticket_status_id: 'o',
    assigned_agent_id: 'u1',
    customer_id: 'c1',
    contact_id: null,
  } as TicketRecord
  const same = { title: ' New ', description: ' d ', priority: '2', statusId: 'o', agentId: 'u1', customerId: 'c1', contactId: '' }
  it('an edit of the title alone sends no status, assignee, customer or contact', () => {
    expect(editBody(t, same)).toEqual({ title: 'New', description: 'd', priority: 2 })
  })
  it('changed choices are sent; a cleared one is not', () => {
    expect(editBody(t, { ...same, statusId: 'p', agentId: 'u2', customerId: '', contactId: 'k' })).toEqual({
      title: 'New',
      description: 'd',
      priority: 2,
      status_id: 'p',
      assigned_agent_id: 'u2',
      contact_id: 'k',
    })
  })
  it.each([
    ['blank title', '  ', [], {}, { key: 'title' }],
    ['missing required field', 'T', [{ id: 'f', is_required: true, label: 'Tier' }], { f: ' ' }, { key: 'field', label: 'Tier' }],
    ['all there', 'T', [{ id: 'f', is_required: true, label: 'Tier' }], { f: 'gold' }, null],
  ])('%s', (_, title, fields, values, expected) => {
    expect(fieldErrors(title, fields, values)).toEqual(expected)
  })
  it('creation: priority 0 when none, contact and customer only when chosen', () => {
    expect(createBody({ title: 'T', description: 'D', priority: null, openStatusId: 'o', contactId: '', customerId: 'c' })).toEqual({
      title: 'T',
      description: 'D',
      priority: 0,
      ticket_status_id: 'o',
      ticket_number: '',
      customer_id: 'c',
    })
  })
  it.each([
    [0, '0 B'],
    [-1, '0 B'],
    [512, '512 B'],
    [1536, '1.5 KB'],
    [2 * 1024 * 1024, '2.0 MB'],
  ])('%s bytes read %s', (n, text) => {
    expect(sizeText(n)).toBe(text)
  })
  it.each([
    [{ data: { code: 'TKT-00042' } }, 'TKT-00042'],
    [{ data: 'TKT-7' }, 'TKT-7'],
    [{ data: 42 }, ''],
    [null, ''],
  ])('next number of %j', (body, text) => {
    expect(nextNumberOf(body)).toBe(text)
  })
})
