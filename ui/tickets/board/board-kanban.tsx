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
import { Badge, Group, Paper, Text } from '@mantine/core'
import { useVirtualizer } from '@tanstack/react-virtual'
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react'
import { PriorityChip, UserText, useT } from '../../core'
import type { InboxTicket } from '../model/normalize'
import { kanbanColumns, type KanbanColumn } from './board-model'

const CARD_ESTIMATE = 78
const CARD_GAP = 6
const OVERSCAN = 4

// The columns are the only drop targets and sit side by side: the pointer decides, and the
// keyboard (which has no pointer) falls back to the overlap of rectangles.
const columnUnderPointer: CollisionDetection = (args) => {
  const hits = pointerWithin(args)
  return hits.length > 0 ? hits : rectIntersection(args)
}

// Columns are measured when a drag starts; they do not move while one runs.
const MEASURING = { droppable: { strategy: MeasuringStrategy.BeforeDragging } }
// Only sideways scrolling of the board follows the pointer; the columns keep their place.
const AUTO_SCROLL = { threshold: { x: 0.15, y: 0 }, layoutShiftCompensation: false }

const CardBody = memo(function CardBody({ row, updating, lifted }: { row: InboxTicket; updating: boolean; lifted?: boolean }) {
  const t = useT('tickets')
  return (
    <Paper withBorder p="xs" radius="sm" shadow={lifted ? 'md' : undefined} style={{ opacity: updating ? 0.6 : 1 }}>
      <Group justify="space-between" gap={4} wrap="nowrap">
        <Text size="xs" c="dimmed">
          {row.ticket_number}
        </Text>
        {typeof row.priority === 'number' && row.priority >= 0 && row.priority <= 3 ? <PriorityChip priority={row.priority} /> : null}
      </Group>
      <Text size="sm" lineClamp={2}>
        <UserText>{row.title || t('wf.board.untitled')}</UserText>
      </Text>
      {updating ? (
        <Text size="xs" c="dimmed">
          {t('wf.board.updating')}
        </Text>
      ) : null}
    </Paper>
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
    estimateSize: () => CARD_ESTIMATE,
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
            <div
              key={item.key}
              data-index={item.index}
              ref={virtual.measureElement}
              style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${item.start}px)` }}
            >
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

export function KanbanView({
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
          <Column key={c.name} name={c.name} color={c.color} cards={c.cards} updating={updating} onOpen={onOpen} />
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
