// The board's view state kept in the local store under its tkv2_ keys, restored on entry.
import {
  activeSnoozes,
  BOARD_FILTERS,
  BOARD_GROUPS,
  BOARD_VIEWS,
  type BoardFilter,
  type BoardGroup,
  type BoardTab,
  type BoardView,
  type Snoozes,
} from './board-model'

export const STATE_KEYS = {
  tabs: 'tkv2_tabs',
  active: 'tkv2_active',
  filter: 'tkv2_filter',
  page: 'tkv2_page',
  view: 'tkv2_view',
  group: 'tkv2_group',
  snoozed: 'tkv2_snoozed',
  sidebar: 'tkv2_sidebar',
  listWidth: 'tkv2_listw',
} as const

export interface BoardState {
  tabs: BoardTab[]
  active: string | null
  filter: BoardFilter
  page: number
  view: BoardView
  group: BoardGroup
  snoozed: Snoozes
  sidebarCollapsed: boolean
  listWidth: number
}

export const LIST_WIDTH = { min: 260, max: 600, initial: 380 } as const

function parse<T>(text: string | null, fallback: T): T {
  if (text === null) return fallback
  try {
    return JSON.parse(text) as T
  } catch {
    return fallback
  }
}

function oneOf<T extends string>(value: string | null, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback
}

function readTabs(value: unknown): BoardTab[] {
  if (!Array.isArray(value)) return []
  return value
    .filter((t): t is Record<string, unknown> => !!t && typeof t === 'object' && typeof (t as { id?: unknown }).id === 'string')
    .map((t) => ({
      id: String(t.id),
      ticket_number: String(t.ticket_number ?? ''),
      title: String(t.title ?? ''),
      priority: typeof t.priority === 'number' ? t.priority : undefined,
      pinned: t.pinned === true,
      starred: t.starred === true,
    }))
}

export function loadBoardState(store: Pick<Storage, 'getItem'>, now: number): BoardState {
  const tabs = readTabs(parse<unknown>(store.getItem(STATE_KEYS.tabs), []))
  const active = store.getItem(STATE_KEYS.active)
  const page = Number(store.getItem(STATE_KEYS.page))
  const width = Number(store.getItem(STATE_KEYS.listWidth))
  const snoozed = parse<unknown>(store.getItem(STATE_KEYS.snoozed), {})
  const cleanSnoozes: Record<string, number> =
    snoozed && typeof snoozed === 'object' ? Object.fromEntries(Object.entries(snoozed).filter(([, v]) => typeof v === 'number')) : {}
  return {
    tabs,
    active: active !== null && tabs.some((t) => t.id === active) ? active : null,
    filter: oneOf(store.getItem(STATE_KEYS.filter), BOARD_FILTERS, 'MyTickets'),
    page: Number.isInteger(page) && page >= 1 ? page : 1,
    view: oneOf(store.getItem(STATE_KEYS.view), BOARD_VIEWS, 'list'),
    group: oneOf(store.getItem(STATE_KEYS.group), BOARD_GROUPS, 'none'),
    snoozed: activeSnoozes(cleanSnoozes, now),
    sidebarCollapsed: store.getItem(STATE_KEYS.sidebar) === 'true',
    listWidth: Number.isFinite(width) && width >= LIST_WIDTH.min && width <= LIST_WIDTH.max ? width : LIST_WIDTH.initial,
  }
}

export function saveBoardState(store: Pick<Storage, 'setItem' | 'removeItem'>, s: BoardState): void {
  store.setItem(STATE_KEYS.tabs, JSON.stringify(s.tabs))
  if (s.active) store.setItem(STATE_KEYS.active, s.active)
  else store.removeItem(STATE_KEYS.active)
  store.setItem(STATE_KEYS.filter, s.filter)
  store.setItem(STATE_KEYS.page, String(s.page))
  store.setItem(STATE_KEYS.view, s.view)
  store.setItem(STATE_KEYS.group, s.group)
  store.setItem(STATE_KEYS.snoozed, JSON.stringify(s.snoozed))
  store.setItem(STATE_KEYS.sidebar, String(s.sidebarCollapsed))
  store.setItem(STATE_KEYS.listWidth, String(s.listWidth))
}
