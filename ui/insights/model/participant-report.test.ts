import { expect, test } from 'vitest'
import { lastReadText, participantRows, statusText } from './participant-report'

const row = (user_name: string, system_status: number) => ({
  ticket_number: 'TKT-1',
  ticket_title: 'T',
  system_status,
  ticket_status: '',
  user_id: user_name,
  user_name,
  user_email: `${user_name.toLowerCase()}@x.test`,
  type: 2,
  type_name: 'Agent',
  joined_at: '',
  last_read_at: null,
})

test('rows narrow by person and status on the loaded page', () => {
  const rows = [row('Ada', 0), row('Ada', 3), row('Bo', 4), row('Cy', 2)]
  expect(participantRows(rows, 'ada', 'all').length).toBe(2)
  expect(participantRows(rows, '', 'open').map((r) => r.user_name)).toEqual(['Ada', 'Cy'])
  expect(participantRows(rows, 'bo@x', 'closed').map((r) => r.user_name)).toEqual(['Bo'])
  expect(participantRows(rows, '', 'pending').map((r) => r.system_status)).toEqual([3])
})

test.each([
  [0, 'Open'],
  [3, 'Pending'],
  [4, 'Closed'],
  [9, 'Unknown'],
])('system status %i reads %s without a status name', (s, text) => expect(statusText({ ticket_status: '', system_status: s })).toBe(text))

test.each([
  [null, 'Never'],
  [20_000, 'Just now'],
  [5 * 60_000, '5m ago'],
  [90 * 60_000, '1h ago'],
  [50 * 3600_000, '2d ago'],
])('read %s ms ago: %s', (ago, text) => {
  const now = Date.parse('2026-03-10T12:00:00Z')
  expect(lastReadText(ago === null ? null : new Date(now - ago).toISOString(), now)).toBe(text)
})
