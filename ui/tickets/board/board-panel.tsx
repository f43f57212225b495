import { Alert, Button, Group, Select, Skeleton, Stack, Tabs, Text, Title, Tooltip } from '@mantine/core'
import { IconPin, IconStar, IconX } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { keyPrefix, PriorityChip, serviceData, UserText, useT } from '../../core'
import { ticketsApi } from '../api'
import { normalizeTicket, type InboxTicket } from '../model/normalize'
import type { StatusHistoryEntry, StatusReference, TicketRecord } from '../model/ticket'
import { ForwardDialog, HandOffDialog, inProject, LinkedWork, loadLinks, loadParticipants, lockingRef, ParticipantsPanel } from '../people'
import { answerOf, timeOf, toast, useNickname } from '../workflow/service-call'
import { AREA, boardKeys } from './board-data'
import type { BoardTab } from './board-model'
import { SlaBadge } from './board-rows'

interface Detail {
  ticket: InboxTicket
  history: StatusHistoryEntry[]
}

async function loadDetail(nick: string, id: string): Promise<Detail> {
  const [ticket, history] = await Promise.all([
    serviceData<{ data: TicketRecord }>(() => ticketsApi.get(nick, { ticket_id: id }), 'Failed to load the ticket'),
    serviceData<{ data?: StatusHistoryEntry[] }>(() => ticketsApi.statusHistory(nick, { ticket_id: id }), '').catch(() => ({ data: [] })),
  ])
  return { ticket: normalizeTicket(ticket.data), history: history.data ?? [] }
}

function copyText(t: (k: string) => string, r: InboxTicket, priorityLabel: string): string {
  const lines = [
    `Ticket: ${r.ticket_number}`,
    `Title: ${r.title}`,
    `Status: ${r.ticket_status_name || '—'}`,
    `Priority: ${priorityLabel}`,
    `Assigned to: ${r.assigned_agent_name || 'Unassigned'}`,
  ]
  if (r.customer_name) lines.push(`Customer: ${r.code ? `${r.code} · ` : ''}${r.customer_name}`)
  if (r.contact_name) lines.push(`Contact: ${r.contact_name}`)
  lines.push(`Created by: ${r.created_by_name || '—'}`, `Created: ${timeOf(r.created_at)}`)
  if (r.sla_policy_name) lines.push(`SLA: ${r.sla_policy_name}`)
  if (r.description) lines.push('', 'Description:', r.description)
  void t
  return lines.join('\n')
}

export function BoardPanel({
  ticketId,
  placeholder,
  tab,
  statuses,
  onClose,
  onTab,
  onPinStar,
  fullPage,
  onEdit,
}: {
  ticketId: string
  placeholder: InboxTicket | null
  tab: BoardTab | undefined
  statuses: readonly StatusReference[]
  onClose: () => void
  onTab: (patch: Partial<BoardTab>) => void
  onPinStar: (patch: Partial<BoardTab>) => void
  fullPage: (row: InboxTicket) => void
  onEdit: () => void
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const client = useQueryClient()
  const [panelTab, setPanelTab] = useState<string | null>('conversation')
  const [dialog, setDialog] = useState<'forward' | 'handoff' | null>(null)
  const [copied, setCopied] = useState(false)
  const detail = useQuery({ queryKey: boardKeys.detail(nick, ticketId), queryFn: () => loadDetail(nick, ticketId) })
  const people = useQuery({ queryKey: [...boardKeys.detail(nick, ticketId), 'participants'], queryFn: () => loadParticipants(nick, ticketId, 50) })
  const links = useQuery({ queryKey: [...boardKeys.detail(nick, ticketId), 'links'], queryFn: () => loadLinks(nick, ticketId) })
  const row = detail.data?.ticket ?? placeholder
  const refresh = () => void client.invalidateQueries({ queryKey: keyPrefix(nick, AREA) })
  void onTab

  if (!row) return <Skeleton height={200} />
  const locked = lockingRef(links.data ?? [])
  const priorityLabel =
    typeof row.priority === 'number' && row.priority >= 0 && row.priority <= 3 ? t(`wf.priority.${row.priority}`) : t('wf.priority.unknown')
  const changeStatus = async (statusId: string | null) => {
    if (!statusId || statusId === row.ticket_status_id) return
    const answer = await answerOf(() => ticketsApi.updateStatus(nick, { ticket_id: row.id, status_id: statusId }))
    if (!answer.ok) toast.error(answer.message || t('wf.board.statusFailed'))
    refresh()
  }
  const current = statuses.findIndex((s) => s.id === row.ticket_status_id || s.name === row.ticket_status_name)

  return (
    <Stack gap="sm" p="sm" style={{ minWidth: 0, flex: 1 }} data-testid="board-panel">
      <Group justify="space-between" wrap="nowrap" align="flex-start">
        <Stack gap={4} miw={0}>
          <Group gap="xs">
            <Text size="sm" c="dimmed">
              #{row.ticket_number}
            </Text>
            <PriorityChip priority={typeof row.priority === 'number' ? row.priority : 0} />
            <SlaBadge row={row} />
          </Group>
          <Title order={4} lineClamp={2}>
            <UserText>{row.title || t('wf.board.untitled')}</UserText>
          </Title>
        </Stack>
        <Group gap={4} wrap="nowrap">
          <Tooltip label={t('wf.board.star')}>
            <Button
              size="compact-sm"
              variant={tab?.starred ? 'filled' : 'subtle'}
              aria-label={t('wf.board.star')}
              onClick={() => onPinStar({ starred: !tab?.starred })}
            >
              <IconStar size={14} />
            </Button>
          </Tooltip>
          <Tooltip label={t('wf.board.pin')}>
            <Button
              size="compact-sm"
              variant={tab?.pinned ? 'filled' : 'subtle'}
              aria-label={t('wf.board.pin')}
              onClick={() => onPinStar({ pinned: !tab?.pinned })}
            >
              <IconPin size={14} />
            </Button>
          </Tooltip>
          <Button size="compact-sm" variant="subtle" onClick={onEdit}>
            {t('wf.board.editTicket')}
          </Button>
          <Button size="compact-sm" variant="subtle" onClick={() => fullPage(row)}>
            {t('wf.board.openFullPage')}
          </Button>
          <Button size="compact-sm" variant="subtle" aria-label={t('wf.close')} onClick={onClose}>
            <IconX size={14} />
          </Button>
        </Group>
      </Group>
      <Group gap="xs" wrap="wrap">
        <Tooltip label={locked ? t('wf.board.lockedBy', { ref: locked }) : t('wf.board.status')} disabled={!locked}>
          <div>
            <Select
              aria-label={t('wf.board.status')}
              data-testid="panel-status"
              size="xs"
              w={200}
              data={statuses.map((s) => ({ value: s.id, label: s.name }))}
              value={row.ticket_status_id || null}
              disabled={!!locked}
              allowDeselect={false}
              onChange={(v) => void changeStatus(v)}
            />
          </div>
        </Tooltip>
        {locked ? (
          <Text size="xs" c="orange" data-testid="panel-locked">
            {t('wf.board.lockedBy', { ref: locked })}
          </Text>
        ) : null}
        <Button size="compact-sm" variant="light" onClick={() => setDialog('forward')}>
          {t('wf.forward.action')}
        </Button>
        <Button size="compact-sm" variant="light" disabled={inProject(links.data ?? [])} onClick={() => setDialog('handoff')}>
          {inProject(links.data ?? []) ? t('wf.handoff.already') : t('wf.handoff.action')}
        </Button>
      </Group>
      {detail.error ? <Alert color="red">{detail.error.message}</Alert> : null}
      <Tabs value={panelTab} onChange={setPanelTab} keepMounted={false}>
        <Tabs.List>
          <Tabs.Tab value="conversation">{t('wf.board.tab.conversation')}</Tabs.Tab>
          <Tabs.Tab value="details">{t('wf.board.tab.details')}</Tabs.Tab>
          <Tabs.Tab value="activity">{t('wf.board.tab.activity')}</Tabs.Tab>
          <Tabs.Tab value="participants">
            {t('wf.board.tab.participants')} ({people.data?.length ?? 0})
          </Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="conversation" pt="sm">
          <Stack gap="xs">
            <Text size="sm" c="dimmed">
              {row.last_message_preview ? <UserText>{row.last_message_preview}</UserText> : t('wf.board.noMessages')}
            </Text>
            <Button size="compact-sm" variant="light" w="fit-content" onClick={() => fullPage(row)}>
              {t('wf.board.openConversation')}
            </Button>
          </Stack>
        </Tabs.Panel>
        <Tabs.Panel value="details" pt="sm">
          {detail.isLoading ? (
            [0, 1, 2, 3].map((i) => <Skeleton key={i} height={20} mb={6} />)
          ) : (
            <Stack gap={4}>
              <Button
                size="compact-sm"
                variant="light"
                w="fit-content"
                onClick={() => {
                  void navigator.clipboard?.writeText(copyText(t, row, priorityLabel))
                  setCopied(true)
                  setTimeout(() => setCopied(false), 2000)
                }}
              >
                {copied ? t('wf.board.copied') : t('wf.board.copyDetails')}
              </Button>
              <Text fw={600} size="sm" mt="xs">
                {t('wf.board.ticketInfo')}
              </Text>
              {[
                [t('wf.board.info.number'), row.ticket_number],
                [t('wf.board.status'), row.ticket_status_name || '—'],
                [t('wf.sla.priority'), priorityLabel],
                [t('wf.board.info.assigned'), row.assigned_agent_name || t('wf.board.unassigned')],
                [t('wf.board.info.created'), timeOf(row.created_at)],
                [t('wf.board.info.createdBy'), row.created_by_name || '—'],
                [t('wf.board.info.sla'), row.sla_policy_name || t('wf.board.none')],
              ].map(([label, value]) => (
                <Group key={label} gap="xs" wrap="nowrap">
                  <Text size="sm" c="dimmed" miw={110}>
                    {label}
                  </Text>
                  <Text size="sm">
                    <UserText>{value}</UserText>
                  </Text>
                </Group>
              ))}
              {row.description ? (
                <>
                  <Text fw={600} size="sm" mt="xs">
                    {t('wf.links.description')}
                  </Text>
                  <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
                    <UserText>{row.description}</UserText>
                  </Text>
                </>
              ) : null}
            </Stack>
          )}
        </Tabs.Panel>
        <Tabs.Panel value="activity" pt="sm">
          <Stack gap={4}>
            <Text fw={600} size="sm">
              {t('wf.board.progress')}
            </Text>
            {statuses.map((s, i) => {
              const entered = [...(detail.data?.history ?? [])]
                .filter((h) => h.ticket_status_id === s.id)
                .sort((a, b) => b.changed_at.localeCompare(a.changed_at))[0]
              const when = entered?.changed_at ?? (i === 0 ? row.created_at : null)
              const who = entered?.changed_by_name ?? (i === 0 ? row.created_by_name : null)
              const state = i < current ? '✓' : i === current ? '●' : '○'
              return (
                <Text key={s.id} size="sm" c={i > current ? 'dimmed' : undefined}>
                  {state} {s.name} — {when ? timeOf(when) : '—'}
                  {who ? ` · ${who}` : ''}
                </Text>
              )
            })}
            <Text fw={600} size="sm" mt="xs">
              {t('wf.board.statusChanges')}
            </Text>
            {[...(detail.data?.history ?? [])]
              .sort((a, b) => a.changed_at.localeCompare(b.changed_at))
              .map((h, i) => (
                <Text key={i} size="sm">
                  {t('wf.board.changedTo', { status: h.status_name })}{' '}
                  <Text span size="xs" c="dimmed">
                    {t('wf.board.byAt', { name: h.changed_by_name || '—', time: timeOf(h.changed_at) })}
                  </Text>
                </Text>
              ))}
          </Stack>
        </Tabs.Panel>
        <Tabs.Panel value="participants" pt="sm">
          <Stack>
            <ParticipantsPanel
              ticketId={row.id}
              assigneeName={row.assigned_agent_name}
              participants={people.data ?? []}
              loading={people.isLoading}
              confirmRemoval={false}
              onChanged={() => void people.refetch()}
            />
            <LinkedWork ticketId={row.id} links={links.data ?? []} onLinkRefreshed={() => void links.refetch()} />
          </Stack>
        </Tabs.Panel>
      </Tabs>
      {dialog === 'forward' ? (
        <ForwardDialog
          ticketId={row.id}
          assigneeId={row.assigned_agent_id}
          onClose={() => setDialog(null)}
          onForwarded={() => {
            setDialog(null)
            refresh()
          }}
        />
      ) : null}
      {dialog === 'handoff' ? (
        <HandOffDialog
          ticket={row}
          onClose={() => setDialog(null)}
          onPassed={() => {
            setDialog(null)
            refresh()
          }}
        />
      ) : null}
    </Stack>
  )
}
