import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  MeasuringStrategy,
  PointerSensor,
  pointerWithin,
  rectIntersection,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type DragStartEvent,
} from '@dnd-kit/core'
import { Badge, Group, Paper, Skeleton, Text } from '@mantine/core'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useVirtualizer } from '@tanstack/react-virtual'
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react'
import { PriorityChip, UserText, useT } from '../../core'
import { ticketsApi } from '../api'
import type { InboxTicket } from '../model/normalize'
import type { StatusReference, TicketExtraFilters } from '../model/ticket'
import { answerOf, useNickname } from '../workflow/service-call'
import { boardKeys, loadKanban, loadStatuses, patchRows } from './board-data'
import { columnStatus, kanbanColumns, NO_QUICK_FILTERS, visibleRows, type BoardFilter, type KanbanColumn, type Snoozes } from './board-model'

// Every card has one height (number line and two title lines), so the columns place cards by
// arithmetic and never measure them.
const CARD_HEIGHT = 84
const CARD_GAP = 6
const OVERSCAN = 4

// The columns are the only drop targets and sit side by side: the pointer decides, and the
// keyboard (which has no pointer) falls back to the overlap of rectangles.
const columnUnderPointer: CollisionDetection = (args) => {
  const hits = pointerWithin(args)
  return hits.length > 0 ? hits : rectIntersection(args)
}

// Columns are measured when a drag starts (the library's default, never while idle: the board's
// layout moves as data arrives), and not again while it runs.
const MEASURING = { droppable: { strategy: MeasuringStrategy.WhileDragging } }
// Only the board's own sideways scrolling follows the pointer (the columns and the page keep
// their place), so a pointer move looks at one scroll container.
const scrollsTheBoard = (el: Element) => el instanceof HTMLElement && el.dataset.testid === 'kanban'
const AUTO_SCROLL = { threshold: { x: 0.15, y: 0 }, layoutShiftCompensation: false, canScroll: scrollsTheBoard }

// Cards are plain elements on the theme's variables: a drag walks every mounted card's tree on
// each pointer move, and plain cards keep that walk short.
const CARD_STYLE = {
  height: CARD_HEIGHT,
  boxSizing: 'border-box',
  overflow: 'hidden',
  border: '1px solid var(--mantine-color-default-border)',
  borderRadius: 'var(--mantine-radius-sm)',
  padding: 'var(--mantine-spacing-xs)',
  background: 'var(--mantine-color-body)',
} as const
const LIFTED_STYLE = { ...CARD_STYLE, boxShadow: 'var(--mantine-shadow-md)' } as const
const HEAD_STYLE = { display: 'flex', justifyContent: 'space-between', alignItems: 'center', gap: 4 } as const
const SMALL_STYLE = { fontSize: 'var(--mantine-font-size-xs)', color: 'var(--mantine-color-dimmed)' } as const
const TITLE_STYLE = {
  fontSize: 'var(--mantine-font-size-sm)',
  display: '-webkit-box',
  WebkitLineClamp: 2,
  WebkitBoxOrient: 'vertical',
  overflow: 'hidden',
  overflowWrap: 'anywhere',
} as const

const CardBody = memo(function CardBody({ row, updating, lifted }: { row: InboxTicket; updating: boolean; lifted?: boolean }) {
  const t = useT('tickets')
  return (
    <div style={{ ...(lifted ? LIFTED_STYLE : CARD_STYLE), opacity: updating ? 0.6 : 1 }}>
      <div style={HEAD_STYLE}>
        <span style={SMALL_STYLE}>
          {row.ticket_number}
          {updating ? ` · ${t('wf.board.updating')}` : ''}
        </span>
        {typeof row.priority === 'number' && row.priority >= 0 && row.priority <= 3 ? <PriorityChip priority={row.priority} /> : null}
      </div>
      <div style={TITLE_STYLE}>
        <UserText>{row.title || t('wf.board.untitled')}</UserText>
      </div>
    </div>
  )
})

// The card stays in its column while it is dragged (dimmed); the overlay follows the pointer, so
// a pointer move re-renders the overlay alone.
const Card = memo(function Card({ row, updating, onOpen }: { row: InboxTicket; updating: boolean; onOpen: (row: InboxTicket) => void }) {
  const { attributes, listeners, setNodeRef, isDragging } = useDraggable({ id: row.id, data: row })
  return (
    <div
      ref={setNodeRef}
      style={{ cursor: 'grab', touchAction: 'none', opacity: isDragging ? 0.4 : 1 }}
      data-testid="kanban-card"
      data-ticket-id={row.id}
      onDoubleClick={() => onOpen(row)}
      {...attributes}
      {...listeners}
    >
      <CardBody row={row} updating={updating} />
    </div>
  )
})

// Only the cards in sight (and a few around them) are in the page.
const ColumnCards = memo(function ColumnCards({
  cards,
  updating,
  onOpen,
}: {
  cards: readonly InboxTicket[]
  updating: ReadonlySet<string>
  onOpen: (row: InboxTicket) => void
}) {
  const scroller = useRef<HTMLDivElement>(null)
  // The virtualizer's functions are used in this render only and never handed down.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtual = useVirtualizer({
    count: cards.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => CARD_HEIGHT,
    getItemKey: (i) => cards[i]?.id ?? i,
    overscan: OVERSCAN,
    gap: CARD_GAP,
    initialRect: { width: 240, height: 800 },
  })
  return (
    <div ref={scroller} style={{ maxHeight: 'calc(100vh - 260px)', overflowY: 'auto', overscrollBehavior: 'contain' }} data-testid="kanban-scroller">
      <div style={{ height: virtual.getTotalSize(), position: 'relative' }}>
        {virtual.getVirtualItems().map((item) => {
          const row = cards[item.index]
          if (!row) return null
          return (
            <div key={item.key} style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${item.start}px)` }}>
              <Card row={row} updating={updating.has(row.id)} onOpen={onOpen} />
            </div>
          )
        })}
      </div>
    </div>
  )
})

// The drop target is a thin shell around the column: when the pointer crosses into another
// column the library re-renders every target, and the shell's children (header and cards) are
// the same elements as before, so React leaves them alone.
function DropTarget({ name, color, empty, children }: { name: string; color: string; empty: boolean; children: ReactNode }) {
  const t = useT('tickets')
  const { isOver, setNodeRef } = useDroppable({ id: name })
  return (
    <Paper
      ref={setNodeRef}
      withBorder
      p="xs"
      radius="md"
      data-testid="kanban-column"
      data-column={name}
      data-over={isOver || undefined}
      style={{
        minWidth: 240,
        flex: '1 0 240px',
        display: 'flex',
        flexDirection: 'column',
        background: isOver ? `var(--mantine-color-${color}-light)` : undefined,
      }}
    >
      {children}
      {empty ? (
        <Text size="xs" c="dimmed" ta="center" py="md">
          {isOver ? t('wf.board.dropHere') : t('wf.board.noTickets')}
        </Text>
      ) : null}
    </Paper>
  )
}

const Column = memo(function Column({
  name,
  color,
  cards,
  updating,
  onOpen,
}: {
  name: string
  color: string
  cards: readonly InboxTicket[]
  updating: ReadonlySet<string>
  onOpen: (row: InboxTicket) => void
}) {
  const body = useMemo(
    () => (
      <>
        <Group justify="space-between" mb="xs">
          <Text fw={600} size="sm">
            {name}
          </Text>
          <Badge color={color} variant="light">
            {cards.length}
          </Badge>
        </Group>
        {cards.length > 0 ? <ColumnCards cards={cards} updating={updating} onOpen={onOpen} /> : null}
      </>
    ),
    [name, color, cards, updating, onOpen],
  )
  return (
    <DropTarget name={name} color={color} empty={cards.length === 0}>
      {body}
    </DropTarget>
  )
})

/** The six columns' cards; a column whose cards did not change keeps its list, so it does not render again. */
function useColumns(rows: readonly InboxTicket[], priority: string, search: string): readonly KanbanColumn[] {
  const [built, setBuilt] = useState(() => ({ rows, priority, search, columns: kanbanColumns(rows, priority, search, []) }))
  if (built.rows === rows && built.priority === priority && built.search === search) return built.columns
  const next = { rows, priority, search, columns: kanbanColumns(rows, priority, search, built.columns) }
  setBuilt(next)
  return next.columns
}

const NONE: ReadonlySet<string> = new Set()

// A column without an updating card gets the same empty set each time, so a drop re-renders only
// the columns it touched.
function updatingIn(cards: readonly InboxTicket[], updating: ReadonlySet<string>): ReadonlySet<string> {
  return updating.size > 0 && cards.some((c) => updating.has(c.id)) ? updating : NONE
}

function without(set: ReadonlySet<string>, id: string): ReadonlySet<string> {
  const next = new Set(set)
  next.delete(id)
  return next.size === 0 ? NONE : next
}

/**
 * The kanban with its own rows: it loads the (up to 500) rows and keeps the drop's "updating"
 * marks to itself, so a drag or a drop never re-renders the rest of the board.
 */
export const KanbanPane = memo(function KanbanPane({
  filter,
  extra,
  snoozed,
  now,
  priority,
  search,
  statuses,
  refetchInterval,
  onOpen,
}: {
  filter: BoardFilter
  extra: TicketExtraFilters
  snoozed: Snoozes
  now: number
  priority: string
  search: string
  statuses: readonly StatusReference[] | undefined
  refetchInterval: number | false
  onOpen: (row: InboxTicket) => void
}) {
  const nick = useNickname()
  const client = useQueryClient()
  const key = boardKeys.kanban(nick, filter, extra)
  const query = useQuery({ queryKey: key, queryFn: () => loadKanban(nick, filter, extra), refetchInterval })
  const rows = useMemo(() => visibleRows(query.data ?? [], snoozed, NO_QUICK_FILTERS, now), [query.data, snoozed, now])
  const [updating, setUpdating] = useState<ReadonlySet<string>>(NONE)

  // The card moves at once; the status is looked up by the column's name (the list is reloaded
  // once when it lacks that name). No such status, or a refused change, reloads the kanban.
  const move = async (row: InboxTicket, column: string) => {
    const known = columnStatus(statuses ?? [], column)
    const shown = known?.name ?? column
    patchRows(client, nick, row.id, (r) => ({
      ...r,
      ticket_status_name: shown,
      status_name: shown,
      ticket_status_id: known?.id ?? r.ticket_status_id,
    }))
    setUpdating((s) => new Set(s).add(row.id))
    const target =
      known ?? columnStatus(await client.fetchQuery({ queryKey: boardKeys.statuses(nick), queryFn: () => loadStatuses(nick), staleTime: 0 }), column)
    const answer = target ? await answerOf(() => ticketsApi.updateStatus(nick, { ticket_id: row.id, status_id: target.id })) : null
    setUpdating((s) => without(s, row.id))
    if (!target || !answer?.ok) {
      void client.invalidateQueries({ queryKey: key })
      return
    }
    if (!known)
      patchRows(client, nick, row.id, (r) => ({ ...r, ticket_status_id: target.id, ticket_status_name: target.name, status_name: target.name }))
    void client.invalidateQueries({ queryKey: boardKeys.counts(nick) })
  }

  if (query.isLoading) return <Skeleton height={300} m="sm" />
  return <KanbanView rows={rows} priority={priority} search={search} updating={updating} onMove={(r, c) => void move(r, c)} onOpen={onOpen} />
})

function KanbanView({
  rows,
  priority,
  search,
  updating,
  onMove,
  onOpen,
}: {
  rows: readonly InboxTicket[]
  priority: string
  search: string
  updating: ReadonlySet<string>
  onMove: (row: InboxTicket, column: string) => void
  onOpen: (row: InboxTicket) => void
}) {
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }), useSensor(KeyboardSensor))
  const columns = useColumns(rows, priority, search)
  const [dragged, setDragged] = useState<InboxTicket | null>(null)
  const moveRef = useRef(onMove)
  useLayoutEffect(() => {
    moveRef.current = onMove
  })
  const start = useCallback((e: DragStartEvent) => setDragged((e.active.data.current as InboxTicket | undefined) ?? null), [])
  const end = useCallback((e: DragEndEvent) => {
    setDragged(null)
    const row = e.active.data.current as InboxTicket | undefined
    const column = e.over?.id
    if (!row || typeof column !== 'string' || column === row.ticket_status_name) return
    moveRef.current(row, column)
  }, [])
  const cancel = useCallback(() => setDragged(null), [])
  const total = columns.reduce((n, c) => n + c.cards.length, 0)
  const board = useMemo(
    () => (
      <Group align="stretch" gap="sm" wrap="nowrap" style={{ overflowX: 'auto' }} p="xs" data-testid="kanban" data-cards={total}>
        {columns.map((c) => (
          <Column key={c.name} name={c.name} color={c.color} cards={c.cards} updating={updatingIn(c.cards, updating)} onOpen={onOpen} />
        ))}
      </Group>
    ),
    [columns, total, updating, onOpen],
  )
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={columnUnderPointer}
      measuring={MEASURING}
      autoScroll={AUTO_SCROLL}
      onDragStart={start}
      onDragEnd={end}
      onDragCancel={cancel}
    >
      {board}
      <DragOverlay dropAnimation={null}>{dragged ? <CardBody row={dragged} updating={false} lifted /> : null}</DragOverlay>
    </DndContext>
  )
}
