import { describe, expect, test } from 'vitest'
import { normalizeTicket, type InboxTicket } from '../model/normalize'
import {
  addTab,
  boardKey,
  closeTab,
  columnCards,
  columnStatus,
  kanbanColumn,
  kanbanColumns,
  groupRows,
  moveCursor,
  NO_QUICK_FILTERS,
  paletteResults,
  pinTab,
  previewPosition,
  relativeLabel,
  relativeTime,
  snoozeEnd,
  visibleRows,
  type BoardTab,
} from './board-model'
import { loadBoardState, saveBoardState, STATE_KEYS } from './board-state'
import { workflowEn } from '../i18n/workflow-en'

const NOW = Date.parse('2026-12-31T10:00:00Z')

function row(id: string, over: Partial<InboxTicket> = {}): InboxTicket {
  return normalizeTicket({
    id,
    ticket_number: `TKT-${id}`,
    title: `Ticket ${id}`,
    created_at: '2026-12-01T00:00:00Z',
    priority: 1,
    status_name: 'Open',
    ...over,
  })
}

describe('visible rows', () => {
  const rows = [
    row('1', { priority: 3, status_name: 'Open', assigned_agent_name: 'Ada' }),
    row('2', { priority: 2, status_name: 'In Progress', assigned_agent_name: 'Bo' }),
    row('3', { priority: 3, status_name: 'In Progress' }),
    row('4', { priority: 0, status_name: 'Closed', assigned_agent_name: 'Ada' }),
  ]
  test.each([
    ['no filter, no snooze', {}, NO_QUICK_FILTERS, ['1', '2', '3', '4']],
    ['a running snooze hides', { '2': NOW + 60_000 }, NO_QUICK_FILTERS, ['1', '3', '4']],
    ['an expired snooze does not', { '2': NOW - 1 }, NO_QUICK_FILTERS, ['1', '2', '3', '4']],
    ['priority', {}, { ...NO_QUICK_FILTERS, priority: '3' }, ['1', '3']],
    ['status name', {}, { ...NO_QUICK_FILTERS, status: 'In Progress' }, ['2', '3']],
    ['assignee name', {}, { ...NO_QUICK_FILTERS, assignee: 'Ada' }, ['1', '4']],
    ['all together', { '1': NOW + 1 }, { priority: '3', status: 'all', assignee: 'all' }, ['3']],
  ])('%s', (_name, snoozes, quick, ids) => {
    expect(visibleRows(rows, snoozes, quick, NOW).map((r) => r.id)).toEqual(ids)
  })

  test('snooze ends 30 min, 1 hour and a day later', () => {
    expect([snoozeEnd('30m', NOW), snoozeEnd('1h', NOW), snoozeEnd('tomorrow', NOW)].map((t) => (t - NOW) / 60_000)).toEqual([30, 60, 1440])
  })

  test('grouping by priority keeps Urgent, High, Medium, Low and drops empty groups', () => {
    expect(groupRows(rows, 'priority').map((g) => [g.priority, g.rows.map((r) => r.id)])).toEqual([
      [3, ['1', '3']],
      [2, ['2']],
      [0, ['4']],
    ])
  })

  test('grouping by status keeps the order of first appearance; none is one list', () => {
    expect(groupRows(rows, 'status').map((g) => g.status)).toEqual(['Open', 'In Progress', 'Closed'])
    expect(groupRows(rows, 'none')).toHaveLength(1)
    expect(groupRows([row('x', { status_name: undefined, ticket_status_name: undefined })], 'status')[0]?.status).toBe('')
  })

  test('kanban columns apply the priority filter and search title or number', () => {
    expect(columnCards(rows, 'In Progress', 'all', '').map((r) => r.id)).toEqual(['2', '3'])
    expect(columnCards(rows, 'In Progress', '3', '').map((r) => r.id)).toEqual(['3'])
    expect(columnCards(rows, 'Open', 'all', 'tkt-1').map((r) => r.id)).toEqual(['1'])
    expect(columnCards(rows, 'Open', 'all', 'nothing').map((r) => r.id)).toEqual([])
  })

  test.each([
    ['Waiting for Customer', 'Waiting Customer'],
    ['Waiting Customer', 'Waiting Customer'],
    ['In Review', 'In Review'],
    ['Waiting on Parts', null],
  ])('a ticket with status %s goes in column %s', (status, column) => {
    expect(kanbanColumn(row('w', { status_name: status, ticket_status_name: status }))).toBe(column)
  })

  test('a drop on Waiting Customer takes the status of that name, else the category-named one', () => {
    const seeded = [
      { id: 's2', name: 'Waiting for Customer' },
      { id: 's4', name: 'Resolved' },
    ]
    expect(columnStatus(seeded, 'Waiting Customer')?.id).toBe('s2')
    expect(columnStatus([...seeded, { id: 's9', name: 'Waiting Customer' }], 'Waiting Customer')?.id).toBe('s9')
    expect(columnStatus(seeded, 'In Review')).toBeUndefined()
  })

  test('a drop re-lists only the two columns it touched', () => {
    const first = kanbanColumns(rows, 'all', '', [])
    const moved = rows.map((r) => (r.id === '2' ? { ...r, ticket_status_name: 'Closed' } : r))
    const second = kanbanColumns(moved, 'all', '', first)
    const changed = second.filter((c, i) => c.cards !== first[i]?.cards).map((c) => c.name)
    expect(changed).toEqual(['In Progress', 'Closed'])
    expect(second.find((c) => c.name === 'Closed')?.cards.map((r) => r.id)).toEqual(['2', '4'])
    // A new priority filter makes new lists only where it takes cards away.
    expect(
      kanbanColumns(moved, '3', '', second)
        .filter((c, i) => c.cards !== second[i]?.cards)
        .map((c) => c.name),
    ).toEqual(['Closed'])
  })

  test('the palette finds by title, number or customer and shows at most 8', () => {
    const many = Array.from({ length: 12 }, (_, i) => row(String(i), { customer_name: i === 5 ? 'Northwind' : 'Acme' }))
    expect(paletteResults(many, '')).toHaveLength(8)
    expect(paletteResults(many, 'northWIND').map((r) => r.id)).toEqual(['5'])
    expect(paletteResults(many, 'TKT-11').map((r) => r.id)).toEqual(['11'])
  })
})

describe('hover preview place', () => {
  const view = { width: 1000, height: 800 }
  const card = { width: 300, height: 200 }
  test.each([
    ['beside the pointer', { x: 100, y: 300 }, { left: 114, top: 280 }],
    ['kept inside on the right', { x: 900, y: 300 }, { left: 700, top: 280 }],
    ['kept inside at the bottom', { x: 100, y: 790 }, { left: 114, top: 600 }],
    ['kept inside at the top', { x: 100, y: 5 }, { left: 114, top: 0 }],
    ['a window narrower than the card starts at its edge', { x: 50, y: 50 }, { left: 0, top: 30 }, { width: 200, height: 800 }],
  ])('%s', (_, pointer, want, room = view) => {
    expect(previewPosition(pointer, card, room)).toEqual(want)
  })
})

describe('relative times', () => {
  const ago = (s: number) => new Date(NOW - s * 1000).toISOString()
  test.each([
    ['in the future', new Date(NOW + 5000).toISOString(), { kind: 'future' }],
    ['under a minute', ago(59), { kind: 'now' }],
    ['minutes', ago(5 * 60), { kind: 'ago', n: 5, unit: 'min' }],
    ['hours', ago(3 * 3600 + 59), { kind: 'ago', n: 3, unit: 'h' }],
    ['days', ago(2 * 86400), { kind: 'ago', n: 2, unit: 'd' }],
    ['months', ago(65 * 86400), { kind: 'ago', n: 2, unit: 'mo' }],
    ['years', ago(800 * 86400), { kind: 'ago', n: 2, unit: 'y' }],
    ['no time', null, null],
    ['garbage', 'yesterday', null],
  ])('%s', (_name, iso, expected) => {
    expect(relativeTime(iso, NOW)).toEqual(expected)
  })
})

describe('relative time texts', () => {
  const en = (key: string, values?: { n: number }) =>
    (workflowEn as Record<string, string>)[key]?.replace('{{n}}', String(values?.n)) ?? `missing ${key}`
  const ago = (s: number) => new Date(NOW - s * 1000).toISOString()
  test.each([
    [new Date(NOW + 5000).toISOString(), 'Just now'],
    [ago(30), 'Now'],
    [ago(5 * 60), '5m ago'],
    [ago(3 * 3600), '3h ago'],
    [ago(2 * 86400), '2d ago'],
    [ago(65 * 86400), '2m ago'],
    [ago(800 * 86400), '2y ago'],
    ['not a time', ''],
  ])('%s reads "%s"', (iso, text) => {
    expect(relativeLabel(iso, NOW, en)).toBe(text)
  })
})

describe('keys', () => {
  test.each([
    [{ key: 'k', ctrlKey: true, typing: true }, 'palette'],
    [{ key: 'K', metaKey: true }, 'palette'],
    [{ key: 'Escape', typing: true }, 'escape'],
    [{ key: 'j' }, 'move'],
    [{ key: 'ArrowDown' }, 'move'],
    [{ key: 'k' }, 'move'],
    [{ key: 'Enter' }, 'open'],
    [{ key: 'o' }, 'full-page'],
    [{ key: 'x' }, 'select'],
    [{ key: 'w', ctrlKey: true }, 'close-tab'],
    [{ key: 'j', typing: true }, null],
    [{ key: 'Enter', typing: true }, null],
    [{ key: 'q' }, null],
  ])('%o → %s', (press, type) => {
    expect(boardKey(press)?.type ?? null).toBe(type)
  })

  test('the cursor stays within the visible rows', () => {
    expect(moveCursor(-1, 1, 3)).toBe(0)
    expect(moveCursor(2, 1, 3)).toBe(2)
    expect(moveCursor(0, -1, 3)).toBe(0)
    expect(moveCursor(1, -1, 0)).toBe(-1)
  })
})

describe('tabs', () => {
  const tab = (id: string, pinned = false): BoardTab => ({ id, ticket_number: id, title: id, pinned, starred: false })
  test('new tabs go after the pinned ones; pinning moves a tab to the front', () => {
    const tabs = addTab([tab('a', true), tab('b')], tab('c'))
    expect(tabs.map((t) => t.id)).toEqual(['a', 'c', 'b'])
    expect(pinTab(tabs, 'b', true).map((t) => t.id)).toEqual(['a', 'b', 'c'])
  })
  test('closing the active tab activates the one now at its place, else the last, else none', () => {
    const tabs = [tab('a'), tab('b'), tab('c')]
    expect(closeTab(tabs, 'b', 'b').active).toBe('c')
    expect(closeTab(tabs, 'c', 'c').active).toBe('b')
    expect(closeTab([tab('a')], 'a', 'a').active).toBeNull()
    expect(closeTab(tabs, 'a', 'c').active).toBe('c')
  })
})

describe('persistent state', () => {
  const storeOf = (entries: Record<string, string>) => {
    const map = new Map(Object.entries(entries))
    return {
      getItem: (k: string) => map.get(k) ?? null,
      setItem: (k: string, v: string) => void map.set(k, v),
      removeItem: (k: string) => void map.delete(k),
      map,
    }
  }
  test.each([
    ['AllTickets', 'MyTickets'],
    ['Open', 'MyTickets'],
    ['Urgent', 'Urgent'],
  ])('a stored filter %s restores as %s', (stored, expected) => {
    expect(loadBoardState(storeOf({ [STATE_KEYS.filter]: stored }), NOW).filter).toBe(expected)
  })
  test('expired snoozes are dropped, an active tab must exist, bad values fall back', () => {
    const s = loadBoardState(
      storeOf({
        tkv2_snoozed: JSON.stringify({ a: NOW - 1, b: NOW + 10 }),
        tkv2_tabs: JSON.stringify([{ id: 't1', title: 'x' }, 'junk']),
        tkv2_active: 'missing',
        tkv2_view: 'spreadsheet',
        tkv2_listw: '9000',
        tkv2_page: '-3',
      }),
      NOW,
    )
    expect(s.snoozed).toEqual({ b: NOW + 10 })
    expect(s.tabs.map((t) => t.id)).toEqual(['t1'])
    expect([s.active, s.view, s.listWidth, s.page]).toEqual([null, 'list', 380, 1])
  })
  test('what is saved restores unchanged', () => {
    const store = storeOf({ tkv2_snoozed: '{not json' })
    const s = { ...loadBoardState(store, NOW), view: 'kanban' as const, group: 'status' as const, sidebarCollapsed: true, page: 3 }
    saveBoardState(store, s)
    expect(loadBoardState(store, NOW)).toEqual(s)
  })
})
