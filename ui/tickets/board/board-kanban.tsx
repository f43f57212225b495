import { DndContext, PointerSensor, useDraggable, useDroppable, useSensor, useSensors, type DragEndEvent, KeyboardSensor } from '@dnd-kit/core'
import { Badge, Group, Paper, ScrollArea, Stack, Text } from '@mantine/core'
import { memo, useMemo } from 'react'
import { PriorityChip, UserText, useT } from '../../core'
import type { InboxTicket } from '../model/normalize'
import { columnCards, KANBAN_COLUMNS } from './board-model'

// The body is memoised apart from the draggable wrapper: the drag library re-renders every
// draggable when a drag starts, crosses a column or ends, and with 500 cards only the wrappers
// should pay for that.
const CardBody = memo(function CardBody({ row, updating, dragging }: { row: InboxTicket; updating: boolean; dragging: boolean }) {
  const t = useT('tickets')
  return (
    <Paper withBorder p="xs" radius="sm" shadow={dragging ? 'md' : undefined} style={{ opacity: updating ? 0.6 : 1 }}>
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

const Card = memo(function Card({ row, updating, onOpen }: { row: InboxTicket; updating: boolean; onOpen: (row: InboxTicket) => void }) {
  const { attributes, listeners, setNodeRef, transform, isDragging } = useDraggable({ id: row.id })
  const style = transform ? { transform: `translate3d(${transform.x}px, ${transform.y}px, 0)`, zIndex: 10, position: 'relative' as const } : undefined
  return (
    <div
      ref={setNodeRef}
      style={{ ...style, cursor: 'grab', touchAction: 'none' }}
      data-testid="kanban-card"
      data-ticket-id={row.id}
      onDoubleClick={() => onOpen(row)}
      {...attributes}
      {...listeners}
    >
      <CardBody row={row} updating={updating} dragging={isDragging} />
    </div>
  )
})

const Column = memo(function Column({
  name,
  color,
  cards,
  updating,
  onOpen,
}: {
  name: string
  color: string
  cards: InboxTicket[]
  updating: ReadonlySet<string>
  onOpen: (row: InboxTicket) => void
}) {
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
      style={{
        minWidth: 240,
        flex: '1 0 240px',
        display: 'flex',
        flexDirection: 'column',
        background: isOver ? `var(--mantine-color-${color}-light)` : undefined,
      }}
    >
      <Group justify="space-between" mb="xs">
        <Text fw={600} size="sm">
          {name}
        </Text>
        <Badge color={color} variant="light">
          {cards.length}
        </Badge>
      </Group>
      <ScrollArea.Autosize mah="calc(100vh - 260px)">
        <Stack gap={6}>
          {cards.length === 0 ? (
            <Text size="xs" c="dimmed" ta="center" py="md">
              {isOver ? t('wf.board.dropHere') : t('wf.board.noTickets')}
            </Text>
          ) : (
            cards.map((row) => <Card key={row.id} row={row} updating={updating.has(row.id)} onOpen={onOpen} />)
          )}
        </Stack>
      </ScrollArea.Autosize>
    </Paper>
  )
})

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
  const columns = useMemo(() => KANBAN_COLUMNS.map((c) => ({ ...c, cards: columnCards(rows, c.name, priority, search) })), [rows, priority, search])
  const end = (e: DragEndEvent) => {
    const column = e.over?.id
    const row = rows.find((r) => r.id === e.active.id)
    if (!row || typeof column !== 'string' || column === row.ticket_status_name) return
    onMove(row, column)
  }
  return (
    <DndContext sensors={sensors} onDragEnd={end}>
      <Group align="stretch" gap="sm" wrap="nowrap" style={{ overflowX: 'auto' }} p="xs" data-testid="kanban">
        {columns.map((c) => (
          <Column key={c.name} name={c.name} color={c.color} cards={c.cards} updating={updating} onOpen={onOpen} />
        ))}
      </Group>
    </DndContext>
  )
}
