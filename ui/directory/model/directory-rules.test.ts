import { describe, expect, test } from 'vitest'
import {
  avatarColour,
  choosePrimary,
  filterTickets,
  initials,
  organizationColour,
  pageCount,
  pickedPoint,
  typedPoint,
  priorityName,
  removeEntry,
  withCountryPrefix,
  type PageTicket,
} from './directory-rules'

describe('names and avatars', () => {
  test.each([
    ['Ada Lovelace', 'AL'],
    ['ada', 'A'],
    ['  grace  brewster murray ', 'GB'],
    ['', '?'],
    [undefined, '?'],
  ])('initials of %j are %s', (name, expected) => expect(initials(name)).toBe(expected))

  test('colours are chosen by the first character and by the name hash', () => {
    expect(avatarColour('A')).toBe(avatarColour('Ant'))
    expect(avatarColour('A')).not.toBe(avatarColour('B'))
    expect(organizationColour('Acme')).toBe(organizationColour('Acme'))
  })

  test.each([
    [{ total: 25, totalPages: 3 }, 10, 3],
    [{ total: 25, total_pages: 4 }, 10, 4],
    [{ total: 25 }, 10, 3],
    [{ total: 0 }, 10, 1],
    [undefined, 10, 1],
  ])('pages of %j at %i a page: %i', (p, limit, n) => expect(pageCount(p, limit)).toBe(n))
})

describe('entry rules', () => {
  const phones = [
    { number: '1', is_primary: true },
    { number: '2', is_primary: false },
    { number: '3', is_primary: false },
  ]
  test('choosing a primary makes it the only one', () => {
    expect(choosePrimary(phones, 2).map((p) => p.is_primary)).toEqual([false, false, true])
  })
  test('removing the primary makes the first remaining one primary', () => {
    expect(removeEntry(phones, 0).map((p) => [p.number, p.is_primary])).toEqual([
      ['2', true],
      ['3', false],
    ])
    expect(removeEntry(phones, 1).map((p) => p.is_primary)).toEqual([true, false])
  })
  test.each([
    ['', '+91', '+91'],
    ['98765', '+91', '+91 98765'],
    ['+91 98765', '+91', '+91 98765'],
    ['98765', undefined, '98765'],
  ])('number %j with prefix %j gives %j', (n, p, out) => expect(withCountryPrefix(n, p)).toBe(out))
})

describe('the pages’ ticket filters', () => {
  const tickets: PageTicket[] = [
    { id: '1', ticket_number: 'TKT-00001', title: 'Printer down', ticket_status_name: 'Open', priority: 3 },
    { id: '2', ticket_number: 'TKT-00002', title: 'Invoice', description: 'printer toner', ticket_status_name: 'Closed', priority: 0 },
    { id: '3', ticket_number: 'TKT-00003', title: 'Login', priority: 7 },
  ]
  test.each([
    [{ search: 'printer', status: '', priority: '' }, ['1', '2']],
    [{ search: 'tkt-00003', status: '', priority: '' }, ['3']],
    [{ search: '', status: 'open', priority: '' }, ['1', '3']],
    [{ search: '', status: '', priority: 'Urgent' }, ['1']],
    [{ search: 'printer', status: 'closed', priority: 'Low' }, ['2']],
    [{ search: 'printer', status: 'open', priority: 'Low' }, []],
  ])('%j keeps %j', (f, ids) => expect(filterTickets(tickets, f).map((t) => t.id)).toEqual(ids))
  test('an unknown priority reads Unknown', () => expect(priorityName(7)).toBe('Unknown'))
})

describe('map points', () => {
  test.each([
    [25.2769871234, 55.2962494321, '25.276987', '55.296249'],
    [-33.8688, 151.2093, '-33.868800', '151.209300'],
    // A click on the world's copy east of the date line comes back to the real longitude.
    [35.6762, 499.6503, '35.676200', '139.650300'],
    [51.5, -360.1278, '51.500000', '-0.127800'],
    [91, 180, '90.000000', '-180.000000'],
  ])('a click at %f, %f keeps %s, %s', (lat, lng, latitude, longitude) => {
    expect(pickedPoint(lat, lng)).toEqual({ latitude, longitude })
  })

  test.each([
    ['25.276987', '55.296249', [25.276987, 55.296249]],
    [' 0 ', '0', [0, 0]],
    ['', '55.3', null],
    ['north', '55.3', null],
    ['95', '10', null],
    ['10', '-181', null],
  ])('typed %j, %j centres on %j', (latitude, longitude, at) => {
    expect(typedPoint(latitude, longitude)).toEqual(at)
  })
})
