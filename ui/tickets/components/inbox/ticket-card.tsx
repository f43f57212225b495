import { Badge, Group, Paper, Text } from '@mantine/core'
import { memo } from 'react'
import { Chip, PriorityChip, UserText, useT } from '../../../core'
import type { Arrangement } from '../../model/inbox-rules'
import { elapsedSince, statusTone } from '../../model/inbox-rules'
import type { InboxTicket } from '../../model/normalize'
import { slaListBadge } from '../../model/sla-text'

export interface CardProps {
  ticket: InboxTicket
  status: string
  arrangement: Arrangement
  active: boolean
  cursor: boolean
  selected: boolean
  now: number
}

function Ago({ iso, now }: { iso: string; now: number }) {
  const t = useT('tickets')
  const e = elapsedSince(iso, now)
  return (
    <Text size="xs" c="dimmed" style={{ whiteSpace: 'nowrap' }}>
      {e ? t(`ago.${e.unit}`, { count: e.count }) : t('inbox.justNow')}
    </Text>
  )
}

// Cards re-render only when their own ticket or marks change, not on every refresh of the list.
export const TicketCard = memo(function TicketCard({ ticket, status, arrangement, active, cursor, selected, now }: CardProps) {
  const t = useT('tickets')
  const sla = slaListBadge(ticket, arrangement === 'phone' ? 'phone' : 'full')
  const unread = ticket.unread_count > 0
  const customer = ticket.customer_name ? (ticket.code ? `${ticket.code} · ${ticket.customer_name}` : ticket.customer_name) : ''
  return (
    <Paper
      component="li"
      role="option"
      aria-selected={active}
      data-ticket-id={ticket.id}
      data-cursor={cursor ? 'true' : undefined}
      data-unread={unread ? 'true' : undefined}
      withBorder
      p="sm"
      className="inbox-card"
      style={{
        cursor: 'pointer',
        borderInlineStart: unread ? '4px solid var(--mantine-color-green-6)' : undefined,
        outline: active || cursor ? '2px solid var(--mantine-color-blue-5)' : undefined,
        background: selected ? 'var(--mantine-color-blue-light)' : undefined,
      }}
    >
      <Group justify="space-between" wrap="nowrap" gap="xs">
        <Group gap="xs" wrap="nowrap" style={{ minWidth: 0 }}>
          <Text size="xs" fw={600} style={{ whiteSpace: 'nowrap' }}>
            {ticket.ticket_number}
          </Text>
          <Chip label={status} color={statusTone(status)} />
          {Number.isInteger(ticket.priority) ? <PriorityChip priority={ticket.priority ?? 0} /> : null}
        </Group>
        <Group gap="xs" wrap="nowrap">
          {unread ? (
            <Badge color="green" size="sm" aria-label={t('inbox.unreadLabel', { count: ticket.unread_count })}>
              {t('inbox.newCount', { count: ticket.unread_count })}
            </Badge>
          ) : null}
          <Ago iso={ticket.activity_at} now={now} />
        </Group>
      </Group>
      <Text fw={unread ? 700 : 500} lineClamp={1} mt={4}>
        <UserText>{ticket.title || t('inbox.untitled')}</UserText>
      </Text>
      {arrangement !== 'tablet' && ticket.last_message_preview ? (
        <Text size="sm" c="dimmed" lineClamp={1}>
          <UserText>{ticket.last_message_preview}</UserText>
        </Text>
      ) : null}
      <Group gap="xs" mt={4} wrap="wrap">
        {ticket.assigned_agent_name ? (
          <Text size="xs">
            <UserText>{ticket.assigned_agent_name}</UserText>
          </Text>
        ) : null}
        {customer ? (
          <Text size="xs" c="dimmed">
            <UserText>{customer}</UserText>
          </Text>
        ) : null}
        {ticket.contact_name ? (
          <Text size="xs" c="dimmed">
            <UserText>{ticket.contact_name}</UserText>
          </Text>
        ) : null}
        {sla ? <Chip label={sla.text} color={sla.tone === 'red' ? 'red' : 'yellow'} /> : null}
        {ticket.custom_field_values
          .filter((v) => v.display_value)
          .map((v) => (
            <Chip key={v.field_definition_id} label={`${v.field_label}: ${v.display_value}`} />
          ))}
      </Group>
    </Paper>
  )
})
