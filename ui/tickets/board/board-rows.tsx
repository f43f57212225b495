import { ActionIcon, Badge, Checkbox, Group, Menu, Stack, Text, UnstyledButton } from '@mantine/core'
import { IconDots } from '@tabler/icons-react'
import { memo } from 'react'
import { Chip, PriorityChip, UserText, useT } from '../../core'
import type { InboxTicket } from '../model/normalize'
import { slaListBadge } from '../model/sla-text'
import { relativeLabel, statusColor, type SnoozeChoice } from './board-model'

export function useRelative() {
  const t = useT('tickets')
  return (iso: string | null | undefined): string => relativeLabel(iso, Date.now(), (key, values) => t(key, values ?? {}))
}

export function SlaBadge({ row }: { row: InboxTicket }) {
  const badge = slaListBadge(row)
  if (!badge) return null
  return <Chip label={badge.text} color={badge.tone === 'red' ? 'red' : badge.soon ? 'orange' : 'yellow'} />
}

export interface RowActions {
  open: (row: InboxTicket, background?: boolean) => void
  fullPage: (row: InboxTicket) => void
  snooze: (row: InboxTicket, choice: SnoozeChoice) => void
  selectForBulk: (row: InboxTicket) => void
  edit: (row: InboxTicket) => void
  hover: (row: InboxTicket, x: number, y: number) => void
  leave: () => void
}

export const BoardRow = memo(function BoardRow({
  row,
  compact,
  cursor,
  selected,
  bulk,
  active,
  actions,
}: {
  row: InboxTicket
  compact: boolean
  cursor: boolean
  selected: boolean
  bulk: boolean
  active: boolean
  actions: RowActions
}) {
  const t = useT('tickets')
  const relative = useRelative()
  return (
    <Group
      wrap="nowrap"
      gap="xs"
      px="sm"
      py={compact ? 4 : 8}
      data-testid="board-row"
      data-ticket-id={row.id}
      onMouseMove={(e) => actions.hover(row, e.clientX, e.clientY)}
      onMouseLeave={actions.leave}
      style={{
        borderBottom: '1px solid var(--mantine-color-default-border)',
        background: active ? 'var(--mantine-color-blue-light)' : cursor ? 'var(--mantine-color-default-hover)' : undefined,
      }}
    >
      {bulk ? <Checkbox aria-label={t('wf.board.selectRow')} checked={selected} onChange={() => actions.selectForBulk(row)} /> : null}
      <UnstyledButton style={{ flex: 1, minWidth: 0 }} onClick={() => (bulk ? actions.selectForBulk(row) : actions.open(row))}>
        <Stack gap={2}>
          <Group gap="xs" wrap="nowrap">
            <Text size="xs" c="dimmed" style={{ flexShrink: 0 }}>
              {row.ticket_number}
            </Text>
            <Text size="sm" fw={row.unread_count > 0 ? 700 : 500} truncate>
              <UserText>{row.title || t('wf.board.untitled')}</UserText>
            </Text>
            {row.unread_count > 0 ? (
              <Badge size="xs" color="red" circle>
                {row.unread_count}
              </Badge>
            ) : null}
          </Group>
          <Group gap={6} wrap="nowrap">
            <Chip label={row.ticket_status_name || t('wf.board.unknown')} color={statusColor(row.ticket_status_name)} />
            {typeof row.priority === 'number' && row.priority >= 0 && row.priority <= 3 ? <PriorityChip priority={row.priority} /> : null}
            <SlaBadge row={row} />
            {!compact && row.customer_name ? (
              <Text size="xs" c="dimmed" truncate>
                <UserText>{row.code ? `${row.code} · ${row.customer_name}` : row.customer_name}</UserText>
              </Text>
            ) : null}
            {!compact && row.contact_name ? (
              <Text size="xs" c="dimmed" truncate>
                <UserText>{row.contact_name}</UserText>
              </Text>
            ) : null}
          </Group>
        </Stack>
      </UnstyledButton>
      {!compact ? (
        <Stack gap={0} align="flex-end" style={{ flexShrink: 0 }}>
          <Text size="xs" c="dimmed">
            {relative(row.activity_at)}
          </Text>
          <Text size="xs" c="dimmed" maw={140} truncate>
            {row.assigned_agent_name ? <UserText>{row.assigned_agent_name}</UserText> : t('wf.board.unassigned')}
          </Text>
        </Stack>
      ) : null}
      <Menu position="bottom-end" withinPortal>
        <Menu.Target>
          <ActionIcon variant="subtle" aria-label={t('wf.board.more')}>
            <IconDots size={16} />
          </ActionIcon>
        </Menu.Target>
        <Menu.Dropdown>
          <Menu.Item onClick={() => actions.open(row, true)}>{t('wf.board.openBackground')}</Menu.Item>
          <Menu.Item onClick={() => actions.fullPage(row)}>{t('wf.board.openFullPage')}</Menu.Item>
          <Menu.Item onClick={() => actions.edit(row)}>{t('wf.board.editTicket')}</Menu.Item>
          <Menu.Divider />
          <Menu.Item onClick={() => actions.snooze(row, '30m')}>{t('wf.board.snooze30')}</Menu.Item>
          <Menu.Item onClick={() => actions.snooze(row, '1h')}>{t('wf.board.snooze60')}</Menu.Item>
          <Menu.Item onClick={() => actions.snooze(row, 'tomorrow')}>{t('wf.board.snoozeTomorrow')}</Menu.Item>
          <Menu.Divider />
          <Menu.Item onClick={() => actions.selectForBulk(row)}>{t('wf.board.selectForBulk')}</Menu.Item>
        </Menu.Dropdown>
      </Menu>
    </Group>
  )
})
