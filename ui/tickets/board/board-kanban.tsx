import { DndContext, PointerSensor, useDraggable, useDroppable, useSensor, useSensors, type DragEndEvent, KeyboardSensor } from '@dnd-kit/core'
import { Badge, Group, Paper, ScrollArea, Stack, Text } from '@mantine/core'
import { memo, useState } from 'react'
import { PriorityChip, UserText, useT } from '../../core'
import type { InboxTicket } from '../model/normalize'
import { columnCards, KANBAN_COLUMNS } from './board-model'

const Card = memo(function Card({ row, updating, onOpen }: { row: InboxTicket; updating: boolean; onOpen: (row: InboxTicket) => void }) {
  const t = useT('tickets')
  const { attributes, listeners, setNodeRef, transform, isDragging } = useDraggable({ id: row.id, data: { column: row.ticket_status_name } })
  const style = transform ? { transform: `translate3d(${transform.x}px, ${transform.y}px, 0)`, zIndex: 10 } : undefined
  return (
    <Paper
      ref={setNodeRef}
      withBorder
      p="xs"
      radius="sm"
      shadow={isDragging ? 'md' : undefined}
      style={{ ...style, cursor: 'grab', opacity: updating ? 0.6 : 1, touchAction: 'none' }}
      data-testid="kanban-card"
      data-ticket-id={row.id}
      onDoubleClick={() => onOpen(row)}
      {...attributes}
      {...listeners}
    >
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

function Column({
  name,
  color,
  cards,
  updating,
  onOpen,
  dragging,
}: {
  name: string
  color: string
  cards: InboxTicket[]
  updating: ReadonlySet<string>
  onOpen: (row: InboxTicket) => void
  dragging: boolean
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
              {dragging && isOver ? t('wf.board.dropHere') : t('wf.board.noTickets')}
            </Text>
          ) : (
            cards.map((row) => <Card key={row.id} row={row} updating={updating.has(row.id)} onOpen={onOpen} />)
          )}
        </Stack>
      </ScrollArea.Autosize>
    </Paper>
  )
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
  const [dragging, setDragging] = useState(false)
  const end = (e: DragEndEvent) => {
    setDragging(false)
    const column = e.over?.id
    const row = rows.find((r) => r.id === e.active.id)
    if (!row || typeof column !== 'string' || column === row.ticket_status_name) return
    onMove(row, column)
  }
  return (
    <DndContext sensors={sensors} onDragStart={() => setDragging(true)} onDragCancel={() => setDragging(false)} onDragEnd={end}>
      <Group align="stretch" gap="sm" wrap="nowrap" style={{ overflowX: 'auto' }} p="xs" data-testid="kanban">
        {KANBAN_COLUMNS.map((c) => (
          <Column
            key={c.name}
            name={c.name}
            color={c.color}
            cards={columnCards(rows, c.name, priority, search)}
            updating={updating}
            onOpen={onOpen}
            dragging={dragging}
          />
        ))}
      </Group>
    </DndContext>
  )
}
