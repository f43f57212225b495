import {
  ActionIcon,
  Badge,
  Button,
  Group,
  Menu,
  Modal,
  NavLink,
  Paper,
  SegmentedControl,
  Select,
  Skeleton,
  Stack,
  Text,
  TextInput,
  UnstyledButton,
  VisuallyHidden,
} from '@mantine/core'
import { useDebouncedValue } from '@mantine/hooks'
import { IconAdjustments, IconLayoutSidebarLeftCollapse, IconPin, IconRefresh, IconStar, IconX } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { useNavigate } from 'react-router'
import { Chip, keyPrefix, UserText, useT } from '../../core'
import { ticketsApi } from '../api'
import { AdvancedDialog } from '../components/inbox/advanced-dialog'
import { useSlaPolicies, useTicketFields } from '../components/references'
import { useFallbackPoll, useHubConnected } from '../hub'
import { buildExtraParams, hasAdvanced, NO_ADVANCED, type AdvancedFilters } from '../model/inbox-page'
import type { InboxTicket } from '../model/normalize'
import { answerOf, toast, useNickname } from '../workflow/service-call'
import { agentDirectory } from '../workflow/agent-directory'
import { AREA, boardKeys, bulkApi, loadCounts, loadPage, loadStatuses, patchRows } from './board-data'
import {
  activeSnoozes,
  addTab,
  ALL,
  BOARD_FILTERS,
  boardKey,
  closeTab,
  distinctAssignees,
  groupRows,
  moveCursor,
  NO_QUICK_FILTERS,
  paletteResults,
  pinTab,
  snoozeEnd,
  statusColor,
  visibleRows,
  type BoardFilter,
  type BoardTab,
  type BoardView,
  type QuickFilters,
} from './board-model'
import { KanbanPane } from './board-kanban'
import { BoardEditDialog } from './board-edit'
import { PreviewCard, useHoverPreview } from './board-preview'
import { BoardPanel } from './board-panel'
import { BoardRow, useRelative, type RowActions } from './board-rows'
import { LIST_WIDTH, loadBoardState, saveBoardState, type BoardState } from './board-state'
import { FILTER_TYPES } from '../model/ticket'

function storage(): Storage | null {
  try {
    return localStorage
  } catch {
    return null
  }
}

function useBoardState(): [BoardState, (patch: Partial<BoardState>) => void] {
  const [state, setState] = useState<BoardState>(() => loadBoardState(storage() ?? { getItem: () => null }, Date.now()))
  const update = useCallback((patch: Partial<BoardState>) => setState((s) => ({ ...s, ...patch })), [])
  useEffect(() => {
    const store = storage()
    if (store) saveBoardState(store, state)
  }, [state])
  return [state, update]
}

function typing(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null
  return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable)
}

export function BoardScreen() {
  const t = useT('tickets')
  const nick = useNickname()
  const navigate = useNavigate()
  const client = useQueryClient()
  const relative = useRelative()
  const [state, update] = useBoardState()
  const [search, setSearch] = useState('')
  const [debounced] = useDebouncedValue(search, 350)
  const [quick, setQuick] = useState<QuickFilters>(NO_QUICK_FILTERS)
  const [bulk, setBulk] = useState(false)
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set())
  const [cursor, setCursor] = useState(-1)
  const [palette, setPalette] = useState(false)
  const [paletteText, setPaletteText] = useState('')
  const [now, setNow] = useState(() => Date.now())
  const [advanced, setAdvanced] = useState<AdvancedFilters>(NO_ADVANCED)
  const [advancedOpen, setAdvancedOpen] = useState(false)
  const [editing, setEditing] = useState<string | null>(null)
  const preview = useHoverPreview()
  const { filter, view, page } = state
  const poll = useFallbackPoll()
  const connected = useHubConnected()
  const policies = useSlaPolicies(nick)
  const fields = useTicketFields(nick)
  const fieldTypes = useMemo(() => Object.fromEntries(fields.map((f) => [f.id, String(f.field_type)])), [fields])
  // The board has its own assignee filter: the dialog's is not offered and never sent.
  const extra = useMemo(() => buildExtraParams({ ...advanced, assigneeId: '', systemStatus: '' }, fieldTypes), [advanced, fieldTypes])
  const filtersOn = hasAdvanced(extra)

  // The lists refresh by themselves (often while the hub is down); the 500 kanban rows only
  // while the hub is down, since it brings every change otherwise.
  const pageQuery = useQuery({
    queryKey: boardKeys.page(nick, { filter, page, search: debounced, extra }),
    queryFn: () => loadPage(nick, filter, page, debounced, extra),
    refetchInterval: poll,
    // The kanban shows its own rows: while it is up, changes to the page (a drop, a hub event)
    // do not re-render the whole board; the page catches up when another view is chosen.
    subscribed: view !== 'kanban',
  })
  const countsQuery = useQuery({ queryKey: boardKeys.counts(nick), queryFn: () => loadCounts(nick), refetchInterval: poll })
  const statusesQuery = useQuery({ queryKey: boardKeys.statuses(nick), queryFn: () => loadStatuses(nick) })
  const rows = useMemo(() => pageQuery.data?.rows ?? [], [pageQuery.data])
  const visible = useMemo(() => visibleRows(rows, state.snoozed, quick, now), [rows, state.snoozed, quick, now])
  const snoozedCount = Object.keys(activeSnoozes(state.snoozed, now)).length

  // Expired snoozes go every 30 s, so their tickets come back.
  useEffect(() => {
    const timer = setInterval(() => {
      const at = Date.now()
      setNow(at)
      update({ snoozed: activeSnoozes(state.snoozed, at) })
    }, 30_000)
    return () => clearInterval(timer)
  }, [state.snoozed, update])

  const selectedTicket = state.active
  const placeholder = rows.find((r) => r.id === selectedTicket) ?? null

  const open = useCallback(
    (row: InboxTicket, background = false) => {
      if (bulk && !background) {
        setSelected((s) => toggle(s, row.id))
        return
      }
      const tab: BoardTab = { id: row.id, ticket_number: row.ticket_number, title: row.title, priority: row.priority, pinned: false, starred: false }
      const tabs = addTab(state.tabs, tab)
      if (background) return update({ tabs })
      update({ tabs, active: row.id, view: view === 'list' || view === 'compact' ? 'split' : view })
      if (row.unread_count > 0) {
        patchRows(client, nick, row.id, (r) => ({ ...r, unread_count: 0 }))
        void ticketsApi.markAsRead(nick, { ticket_id: row.id }).catch(() => undefined)
      }
    },
    [bulk, state.tabs, update, view, client, nick],
  )
  const fullPage = useCallback(
    (row: InboxTicket) => {
      const from = `/${nick}/tickets-v2?filter=${filter}&page=${page}`
      const q = new URLSearchParams({ title: row.title, number: row.ticket_number, status: row.ticket_status_name || 'Open', from })
      void navigate(`/${nick}/tickets/${row.id}?${q}`)
    },
    [nick, filter, page, navigate],
  )
  const actions: RowActions = useMemo(
    () => ({
      open,
      fullPage,
      snooze: (row, choice) => update({ snoozed: { ...state.snoozed, [row.id]: snoozeEnd(choice, Date.now()) } }),
      selectForBulk: (row) => {
        setBulk(true)
        setSelected((s) => toggle(s, row.id))
      },
      edit: (row) => {
        preview.leave()
        setEditing(row.id)
      },
      hover: preview.hover,
      leave: preview.leave,
    }),
    [open, fullPage, update, state.snoozed, preview],
  )
  const closeEdit = useCallback(() => setEditing(null), [])
  const applyAdvanced = (next: AdvancedFilters) => {
    setAdvanced(next)
    setAdvancedOpen(false)
    update({ page: 1 })
  }

  const setFilter = (f: BoardFilter) => {
    update({ filter: f, page: 1 })
    setSelected(new Set())
    setQuick({ ...quick, priority: ALL, status: ALL })
  }
  const chooseView = (v: BoardView) => {
    if (v === 'split' && !state.active && visible[0]) {
      open(visible[0])
      return update({ view: 'split' })
    }
    update({ view: v })
  }
  const closeActive = (id: string) => {
    const next = closeTab(state.tabs, id, state.active)
    update({ tabs: next.tabs, active: next.active, view: next.active === null && view === 'split' ? 'list' : view })
  }

  // Keys: ignored while typing, except the palette toggle and Escape.
  const keyState = useRef({ visible, cursor, open, fullPage, closeActive, active: state.active, hidePreview: preview.leave })
  useEffect(() => {
    keyState.current = { visible, cursor, open, fullPage, closeActive, active: state.active, hidePreview: preview.leave }
  })
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = boardKey({ key: e.key, ctrlKey: e.ctrlKey, metaKey: e.metaKey, typing: typing(e.target) })
      if (!action) return
      const k = keyState.current
      const row = k.visible[k.cursor]
      if (action.type === 'palette') setPalette((p) => !p)
      else if (action.type === 'escape') {
        setPalette(false)
        setBulk(false)
        setSelected(new Set())
        k.hidePreview()
      } else if (action.type === 'move') setCursor(moveCursor(k.cursor, action.by, k.visible.length))
      else if (action.type === 'open' && row) k.open(row)
      else if (action.type === 'full-page' && row) k.fullPage(row)
      else if (action.type === 'close-tab' && k.active) k.closeActive(k.active)
      else if (action.type === 'select' && row) {
        setBulk(true)
        setSelected((s) => toggle(s, row.id))
      } else return
      e.preventDefault()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  const counts = countsQuery.data ?? {}
  const countOf = (f: BoardFilter) => {
    const entry = FILTER_TYPES.find((x) => x.key === f)
    return entry ? (counts[entry.countsKey] ?? counts[entry.key] ?? 0) : 0
  }
  const collapsed = state.sidebarCollapsed || (view === 'split' && !!state.active)
  const groups = groupRows(visible, state.group)
  const total = pageQuery.data?.total ?? 0
  const pages = pageQuery.data?.pages ?? 1
  const filterLabel = (f: BoardFilter) => t(`wf.filter.${f}`)

  const list = (compact: boolean) => (
    <Stack gap={0} style={{ flex: 1, minWidth: 0, overflowY: 'auto' }} data-testid="board-list">
      {pageQuery.isLoading ? (
        Array.from({ length: 7 }, (_, i) => <Skeleton key={i} height={44} mb={4} />)
      ) : visible.length === 0 ? (
        <Stack align="center" py="xl" gap={2}>
          <Text fw={600}>{t('wf.board.noTickets')}</Text>
          <Text size="sm" c="dimmed">
            {t('wf.board.tryFilter')}
          </Text>
        </Stack>
      ) : (
        groups.map((g) => (
          <div key={g.key}>
            {state.group !== 'none' ? (
              <Text size="xs" fw={700} px="sm" py={4} c="dimmed">
                {g.priority !== undefined ? t(`wf.priority.${g.priority}`) : g.status || t('wf.board.unknown')} ({g.rows.length})
              </Text>
            ) : null}
            {g.rows.map((r) => (
              <BoardRow
                key={r.id}
                row={r}
                compact={compact}
                cursor={visible[cursor]?.id === r.id}
                selected={selected.has(r.id)}
                bulk={bulk}
                active={state.active === r.id}
                actions={actions}
              />
            ))}
          </div>
        ))
      )}
      {!pageQuery.isLoading && visible.length > 0 ? (
        <Group justify="space-between" p="xs">
          <Text size="xs" c="dimmed">
            {t('wf.board.pager', { total, page, pages })}
          </Text>
          <Group gap={4}>
            <Button size="compact-xs" variant="default" disabled={page <= 1} onClick={() => update({ page: page - 1 })}>
              {t('wf.prev')}
            </Button>
            <Button size="compact-xs" variant="default" disabled={page >= pages} onClick={() => update({ page: page + 1 })}>
              {t('wf.next')}
            </Button>
          </Group>
        </Group>
      ) : null}
    </Stack>
  )

  return (
    <Stack gap={0} h="100%" style={{ minHeight: 0 }} data-testid="board">
      {/* The toolbar takes the top line; the heading names the screen for screen readers. */}
      <VisuallyHidden>
        <h1>{t('wf.title.board')}</h1>
      </VisuallyHidden>
      <Group p="xs" gap="xs" wrap="wrap" style={{ borderBottom: '1px solid var(--mantine-color-default-border)' }}>
        <TextInput
          size="xs"
          w={280}
          placeholder={view === 'kanban' ? t('wf.board.searchKanban') : t('wf.board.search')}
          value={search}
          onChange={(e) => {
            setSearch(e.currentTarget.value)
            update({ page: 1 })
          }}
        />
        <SegmentedControl
          size="xs"
          value={view}
          onChange={(v) => chooseView(v as BoardView)}
          data={(['list', 'kanban', 'split', 'compact', 'activity'] as const).map((v) => ({ value: v, label: t(`wf.view.${v}`) }))}
        />
        <Select
          size="xs"
          w={140}
          aria-label={t('wf.board.group')}
          value={state.group}
          allowDeselect={false}
          onChange={(g) => g && update({ group: g as BoardState['group'] })}
          data={(['none', 'priority', 'status'] as const).map((g) => ({ value: g, label: t(`wf.group.${g}`) }))}
        />
        <QuickSelect
          w={120}
          label={t('wf.sla.priority')}
          value={quick.priority}
          allLabel={t('wf.board.allPriorities')}
          options={[3, 2, 1, 0].map((p) => ({ value: String(p), label: t(`wf.priority.${p}`) }))}
          onChange={(priority) => setQuick({ ...quick, priority })}
        />
        <QuickSelect
          label={t('wf.board.status')}
          value={quick.status}
          allLabel={t('wf.board.allStatuses')}
          options={(statusesQuery.data ?? []).map((s) => ({ value: s.name, label: s.name }))}
          onChange={(status) => setQuick({ ...quick, status })}
        />
        <QuickSelect
          label={t('wf.board.assignee')}
          value={quick.assignee}
          allLabel={t('wf.board.allAssignees')}
          options={distinctAssignees(rows).map((n) => ({ value: n, label: n }))}
          onChange={(assignee) => setQuick({ ...quick, assignee })}
        />
        <Button size="xs" variant={filtersOn ? 'light' : 'default'} leftSection={<IconAdjustments size={14} />} onClick={() => setAdvancedOpen(true)}>
          {t('wf.board.advanced')}
        </Button>
        {filtersOn ? (
          <Group gap={2} wrap="nowrap" data-testid="board-filters-active">
            <Text size="xs" c="blue">
              {t('wf.board.filtersActive')}
            </Text>
            <ActionIcon size="xs" variant="subtle" aria-label={t('wf.board.clearFilters')} onClick={() => applyAdvanced(NO_ADVANCED)}>
              <IconX size={12} />
            </ActionIcon>
          </Group>
        ) : null}
        <Button
          size="xs"
          variant={bulk ? 'filled' : 'default'}
          onClick={() => {
            setBulk(!bulk)
            setSelected(new Set())
          }}
        >
          {t('wf.bulk.toggle')}
        </Button>
        <ActionIcon
          variant="default"
          aria-label={t('wf.board.refresh')}
          onClick={() => void client.invalidateQueries({ queryKey: keyPrefix(nick, AREA) })}
        >
          <IconRefresh size={16} />
        </ActionIcon>
      </Group>
      {bulk ? (
        <BulkBar
          selected={selected}
          visible={visible}
          onSelect={setSelected}
          onDone={() => {
            setSelected(new Set())
            void client.invalidateQueries({ queryKey: keyPrefix(nick, AREA) })
          }}
          statuses={statusesQuery.data ?? []}
        />
      ) : null}
      <TabBar
        tabs={state.tabs}
        active={state.active}
        snoozed={snoozedCount}
        onActivate={(id) => update({ active: id, view: 'split' })}
        onClose={closeActive}
        onUnpin={(id) => update({ tabs: pinTab(state.tabs, id, false) })}
        onCloseUnpinned={() => {
          const tabs = state.tabs.filter((x) => x.pinned)
          const keep = tabs.some((x) => x.id === state.active)
          update({ tabs, active: keep ? state.active : null, view: !keep && view === 'split' ? 'list' : view })
        }}
      />
      <Group align="stretch" gap={0} wrap="nowrap" style={{ flex: 1, minHeight: 0 }}>
        {view !== 'kanban' && view !== 'activity' ? (
          <Stack
            gap={0}
            w={collapsed ? 52 : 220}
            style={{ borderInlineEnd: '1px solid var(--mantine-color-default-border)', flexShrink: 0, overflowY: 'auto' }}
          >
            <ActionIcon
              variant="subtle"
              m={4}
              aria-label={t('wf.board.collapse')}
              onClick={() => update({ sidebarCollapsed: !state.sidebarCollapsed })}
            >
              <IconLayoutSidebarLeftCollapse size={16} />
            </ActionIcon>
            {BOARD_FILTERS.map((f) => (
              <NavLink
                key={f}
                active={f === filter}
                label={collapsed ? filterLabel(f).slice(0, 2) : filterLabel(f)}
                title={filterLabel(f)}
                rightSection={
                  collapsed ? null : (
                    <Badge size="xs" variant="light">
                      {countOf(f)}
                    </Badge>
                  )
                }
                onClick={() => setFilter(f)}
                data-testid={`board-filter-${f}`}
              />
            ))}
            {snoozedCount > 0 ? (
              <NavLink label={t('wf.board.snoozedEntry', { count: snoozedCount })} onClick={() => update({ snoozed: {} })} />
            ) : null}
          </Stack>
        ) : null}
        {view === 'kanban' ? (
          <KanbanPane
            filter={filter}
            extra={extra}
            snoozed={state.snoozed}
            now={now}
            priority={quick.priority}
            search={search}
            statuses={statusesQuery.data}
            refetchInterval={connected ? false : poll}
            onOpen={open}
          />
        ) : view === 'activity' ? (
          <Stack p="sm" gap={4} style={{ flex: 1, overflowY: 'auto' }}>
            <Text fw={700}>{t('wf.board.activityTitle')}</Text>
            <Text size="sm" c="dimmed">
              {t('wf.board.activitySubtitle', { total, filter: filterLabel(filter) })}
            </Text>
            {visible.slice(0, 40).map((r, i) => (
              <UnstyledButton key={r.id} onClick={() => open(r)}>
                <Group gap="xs" wrap="nowrap">
                  <Badge circle color={r.priority === 3 ? 'red' : r.priority === 2 ? 'orange' : 'gray'}>
                    {r.unread_count > 0 ? r.unread_count : i + 1}
                  </Badge>
                  <Text size="sm" truncate style={{ flex: 1 }}>
                    <UserText>{r.title}</UserText>
                  </Text>
                  <Text size="xs" c="dimmed">
                    {relative(r.activity_at)}
                  </Text>
                </Group>
              </UnstyledButton>
            ))}
          </Stack>
        ) : view === 'split' ? (
          <>
            <Resizable width={state.listWidth} onWidth={(w) => update({ listWidth: w })}>
              {list(false)}
            </Resizable>
            {state.active ? (
              <BoardPanel
                key={state.active}
                ticketId={state.active}
                placeholder={placeholder}
                tab={state.tabs.find((x) => x.id === state.active)}
                statuses={statusesQuery.data ?? []}
                onClose={() => (state.tabs.some((x) => x.id === state.active) ? closeActive(state.active ?? '') : update({ active: null }))}
                onTab={() => undefined}
                onPinStar={(patch) => {
                  const tabs = state.tabs.map((x) => (x.id === state.active ? { ...x, ...patch } : x))
                  update({ tabs: patch.pinned !== undefined ? pinTab(tabs, state.active ?? '', !!patch.pinned) : tabs })
                }}
                fullPage={fullPage}
                onEdit={() => setEditing(state.active)}
              />
            ) : (
              <Stack align="center" justify="center" style={{ flex: 1 }} gap={4}>
                <Text fw={600}>{t('wf.board.selectTicket')}</Text>
                <Text size="sm" c="dimmed">
                  {t('wf.board.selectHint')}
                </Text>
                <Text size="xs" c="dimmed">
                  {t('wf.board.keyHints')}
                </Text>
              </Stack>
            )}
          </>
        ) : (
          list(view === 'compact')
        )}
      </Group>
      <Text size="xs" c="dimmed" p={4} ta="end">
        {t('wf.board.footer', { count: total })}
      </Text>
      <PreviewCard preview={preview} />
      <AdvancedDialog
        opened={advancedOpen}
        value={advanced}
        statuses={statusesQuery.data ?? []}
        policies={policies}
        fields={fields}
        heading={{ title: t('wf.board.advancedTitle'), subtitle: t('wf.board.advancedSubtitle') }}
        onClose={() => setAdvancedOpen(false)}
        onApply={applyAdvanced}
        onClear={() => applyAdvanced(NO_ADVANCED)}
      />
      {editing ? (
        <BoardEditDialog
          ticketId={editing}
          statuses={statusesQuery.data ?? []}
          onClose={closeEdit}
          onSaved={() => {
            setEditing(null)
            void client.invalidateQueries({ queryKey: keyPrefix(nick, AREA) })
          }}
        />
      ) : null}
      <Modal opened={palette} onClose={() => setPalette(false)} withCloseButton={false} title={null}>
        <TextInput
          data-autofocus
          placeholder={t('wf.board.paletteSearch')}
          value={paletteText}
          onChange={(e) => setPaletteText(e.currentTarget.value)}
        />
        <Stack gap={2} mt="xs">
          {paletteResults(rows, paletteText).length === 0 ? (
            <Text size="sm" c="dimmed">
              {t('wf.noResults')}
            </Text>
          ) : (
            paletteResults(rows, paletteText).map((r) => (
              <UnstyledButton
                key={r.id}
                onClick={() => {
                  setPalette(false)
                  open(r)
                }}
              >
                <Group gap="xs" wrap="nowrap">
                  <Stack gap={0} style={{ flex: 1 }} miw={0}>
                    <Text size="sm" truncate>
                      <UserText>{r.title}</UserText>
                    </Text>
                    <Text size="xs" c="dimmed">
                      {r.ticket_number} · {r.customer_name || '—'}
                    </Text>
                  </Stack>
                  <Chip label={r.ticket_status_name} color={statusColor(r.ticket_status_name)} />
                </Group>
              </UnstyledButton>
            ))
          )}
        </Stack>
      </Modal>
    </Stack>
  )
}

/** One of the toolbar's client-side filters: "all" or one value. */
function QuickSelect({
  label,
  value,
  allLabel,
  options,
  onChange,
  w = 150,
}: {
  label: string
  value: string
  allLabel: string
  options: { value: string; label: string }[]
  onChange: (value: string) => void
  w?: number
}) {
  return (
    <Select
      size="xs"
      w={w}
      aria-label={label}
      value={value}
      allowDeselect={false}
      onChange={(v) => onChange(v ?? ALL)}
      data={[{ value: ALL, label: allLabel }, ...options]}
    />
  )
}

function toggle(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set)
  if (next.has(id)) next.delete(id)
  else next.add(id)
  return next
}

function Resizable({ width, onWidth, children }: { width: number; onWidth: (w: number) => void; children: React.ReactNode }) {
  const start = useRef<{ x: number; w: number } | null>(null)
  return (
    <Group gap={0} wrap="nowrap" style={{ width, flexShrink: 0, minHeight: 0 }} align="stretch">
      {children}
      <div
        role="separator"
        aria-orientation="vertical"
        style={{ width: 5, cursor: 'col-resize', background: 'var(--mantine-color-default-border)' }}
        onPointerDown={(e) => {
          start.current = { x: e.clientX, w: width }
          e.currentTarget.setPointerCapture(e.pointerId)
        }}
        onPointerMove={(e) => {
          if (!start.current) return
          const dir = document.documentElement.dir === 'rtl' ? -1 : 1
          onWidth(Math.max(LIST_WIDTH.min, Math.min(LIST_WIDTH.max, start.current.w + dir * (e.clientX - start.current.x))))
        }}
        onPointerUp={() => (start.current = null)}
      />
    </Group>
  )
}

function TabBar({
  tabs,
  active,
  snoozed,
  onActivate,
  onClose,
  onUnpin,
  onCloseUnpinned,
}: {
  tabs: readonly BoardTab[]
  active: string | null
  snoozed: number
  onActivate: (id: string) => void
  onClose: (id: string) => void
  onUnpin: (id: string) => void
  onCloseUnpinned: () => void
}) {
  const t = useT('tickets')
  if (tabs.length === 0 && snoozed === 0) return null
  return (
    <Group gap={4} px="xs" py={4} wrap="nowrap" style={{ overflowX: 'auto', borderBottom: '1px solid var(--mantine-color-default-border)' }}>
      {tabs.map((tab) => (
        <Paper
          key={tab.id}
          withBorder
          px={6}
          py={2}
          radius="sm"
          style={{ background: tab.id === active ? 'var(--mantine-color-blue-light)' : undefined, flexShrink: 0 }}
        >
          <Group gap={4} wrap="nowrap">
            <UnstyledButton onClick={() => onActivate(tab.id)}>
              <Text size="xs" maw={180} truncate>
                {tab.ticket_number} <UserText>{tab.title}</UserText>
              </Text>
            </UnstyledButton>
            {tab.starred ? <IconStar size={12} /> : null}
            {tab.pinned ? (
              <ActionIcon size="xs" variant="subtle" aria-label={t('wf.board.unpin')} onClick={() => onUnpin(tab.id)}>
                <IconPin size={12} />
              </ActionIcon>
            ) : (
              <ActionIcon size="xs" variant="subtle" aria-label={t('wf.close')} onClick={() => onClose(tab.id)}>
                <IconX size={12} />
              </ActionIcon>
            )}
          </Group>
        </Paper>
      ))}
      {tabs.some((x) => !x.pinned) ? (
        <Button size="compact-xs" variant="subtle" onClick={onCloseUnpinned}>
          {t('wf.board.closeUnpinned')}
        </Button>
      ) : null}
      {snoozed > 0 ? (
        <Text size="xs" c="dimmed">
          {t('wf.board.snoozedCount', { count: snoozed })}
        </Text>
      ) : null}
    </Group>
  )
}

function BulkBar({
  selected,
  visible,
  onSelect,
  onDone,
  statuses,
}: {
  selected: ReadonlySet<string>
  visible: readonly InboxTicket[]
  onSelect: (s: Set<string>) => void
  onDone: () => void
  statuses: readonly { id: string; name: string }[]
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const [agents, setAgents] = useState<{ user_id: string; name?: string; username?: string }[] | null>(null)
  const apply = async (change: { status_id?: string; priority?: number; assigned_agent_id?: string }) => {
    const answer = await answerOf(() => bulkApi.update(nick, { body: { ticket_ids: [...selected], ...change } }))
    if (!answer.ok) return toast.error(answer.message || t('wf.bulk.failed'))
    toast.success(t('wf.bulk.done', { count: selected.size }))
    onDone()
  }
  return (
    <Group px="xs" py={4} gap="xs" style={{ borderBottom: '1px solid var(--mantine-color-default-border)' }} data-testid="bulk-bar">
      <Text size="sm">{t('wf.bulk.selected', { count: selected.size })}</Text>
      <Button size="compact-xs" variant="default" onClick={() => onSelect(new Set(visible.map((r) => r.id)))}>
        {t('wf.bulk.all')}
      </Button>
      <Button size="compact-xs" variant="default" onClick={() => onSelect(new Set())}>
        {t('wf.bulk.clear')}
      </Button>
      <Menu withinPortal onOpen={() => agents === null && void agentDirectory(nick).then(setAgents)}>
        <Menu.Target>
          <Button size="compact-xs" disabled={selected.size === 0}>
            {t('wf.bulk.action')}
          </Button>
        </Menu.Target>
        <Menu.Dropdown mah={360} style={{ overflowY: 'auto' }}>
          <Menu.Label>{t('wf.bulk.setStatus')}</Menu.Label>
          {statuses.map((s) => (
            <Menu.Item key={s.id} onClick={() => void apply({ status_id: s.id })}>
              {s.name}
            </Menu.Item>
          ))}
          <Menu.Label>{t('wf.bulk.setPriority')}</Menu.Label>
          {[3, 2, 1, 0].map((p) => (
            <Menu.Item key={p} onClick={() => void apply({ priority: p })}>
              {t(`wf.priority.${p}`)}
            </Menu.Item>
          ))}
          <Menu.Label>{t('wf.bulk.assign')}</Menu.Label>
          {(agents ?? []).map((a) => (
            <Menu.Item key={a.user_id} onClick={() => void apply({ assigned_agent_id: a.user_id })}>
              {a.name || a.username || a.user_id}
            </Menu.Item>
          ))}
        </Menu.Dropdown>
      </Menu>
    </Group>
  )
}
