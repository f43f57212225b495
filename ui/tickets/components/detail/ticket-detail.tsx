import { ActionIcon, Alert, Badge, Button, Group, Menu, Modal, Paper, Skeleton, Stack, Text, Title, Tooltip } from '@mantine/core'
import { IconArrowLeft, IconCheck, IconChevronDown, IconDots, IconMaximize, IconMinimize } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useEffect, useState } from 'react'
import { useNavigate, useParams, useSearchParams } from 'react-router'
import { Chip, formatDateTime, notificationCentre, UserText, useT } from '../../../core'
import { ticketsApi } from '../../api'
import { ticketKey } from '../../api/queries'
import { copyText, hasProgressed, isOpenStatus, shortDescription, statusFamily, timeline } from '../../model/detail-rules'
import { detailKey } from '../../model/keys'
import { slaClockText } from '../../model/sla-text'
import type { TicketRecord } from '../../model/ticket'
import { AddParticipantDialog, ForwardDialog, HandOffDialog, inProject, LinkedWork, loadLinks, lockingRef, ParticipantsPanel } from '../../people'
import { KeyHelp } from '../key-help'
import { useStatuses, useTicketSettings } from '../references'
import { useWindowKeys } from '../use-window-keys'
import { useWindowWidth } from '../use-window-width'
import { ChatComponent } from './chat-component'
import { EditDialog } from './edit-dialog'
import { useHistory, useParticipants, useTicket, useTicketRefresh } from './use-ticket'

export interface TicketDetailProps {
  ticketId: string
  embedded?: boolean
  isMaximized?: boolean
  onToggleMaximize?: () => void
  onClose?: () => void
}

const PROGRESS_KEY = 'desk:ticket-progress-open'
const FAMILY_COLOR = { blue: 'blue', yellow: 'yellow', green: 'green', gray: 'gray', grape: 'grape', slate: 'dark' } as const
const TONE_COLOR = { red: 'red', amber: 'yellow', green: 'green', neutral: 'gray' } as const

// The self-assignment offer is made once per opening of a ticket. A panel that mounts again while the
// ticket stays open (its tab re-rendered, the layout changing with the window's width) must not ask
// again: a second dialog would swallow the keys of someone already at work on it.
const offered = new Set<string>()

/** The ticket's tab or page was closed: opening it again makes the offer again. */
export function ticketClosed(nickname: string, ticketId: string): void {
  offered.delete(`${nickname}/${ticketId}`)
}

function progressPreference(embedded: boolean): boolean {
  try {
    const v = localStorage.getItem(PROGRESS_KEY)
    if (v === '1' || v === '0') return v === '1'
  } catch {
    // No store: the default.
  }
  return !embedded
}

function statusName(t: TicketRecord): string {
  return t.ticket_status_name || t.status_name || t.ticket_status?.name || ''
}

export function TicketDetail({ ticketId, embedded = false, isMaximized, onToggleMaximize, onClose }: TicketDetailProps) {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const navigate = useNavigate()
  const [params] = useSearchParams()
  const client = useQueryClient()
  const wide = useWindowWidth() >= 1280 && !embedded
  const ticket = useTicket(nickname, ticketId)
  const found = ticket.isSuccess
  const history = useHistory(nickname, ticketId, found)
  const participants = useParticipants(nickname, ticketId, found)
  const statuses = useStatuses(nickname, 10)
  const settings = useTicketSettings(nickname)
  const refresh = useTicketRefresh(nickname, ticketId)
  const [statusOpen, setStatusOpen] = useState(false)
  const [progressOpen, setProgressOpen] = useState(() => progressPreference(embedded))
  const [expanded, setExpanded] = useState(false)
  const [prompt, setPrompt] = useState(false)
  const [assigning, setAssigning] = useState(false)
  const [editOpen, setEditOpen] = useState(false)
  const [detailsOpen, setDetailsOpen] = useState(false)
  const [helpOpen, setHelpOpen] = useState(false)
  const [copied, setCopied] = useState(false)
  const [refreshKey, setRefreshKey] = useState(0)
  const [peopleDialog, setPeopleDialog] = useState<'forward' | 'handoff' | 'participants' | 'add-participant' | null>(null)
  // Links live under the ticket's key, so whatever refreshes the ticket refreshes them too.
  const links = useQuery({ queryKey: [...ticketKey(nickname, ticketId), 'links'], queryFn: () => loadLinks(nickname, ticketId), enabled: found })
  const heldBy = lockingRef(links.data ?? [])

  // Opening tells the service; an agent may then take an unassigned ticket.
  useEffect(() => {
    if (!found) return
    const opening = `${nickname}/${ticketId}`
    let live = true
    void ticketsApi
      .open(nickname, { ticket_id: ticketId })
      .then((res) => res.json())
      .then((body: { data?: { is_agent?: boolean } }) => {
        const data = client.getQueryData<TicketRecord>(ticketKey(nickname, ticketId))
        if (!live || offered.has(opening)) return
        if (body.data?.is_agent && !data?.assigned_agent_id && settings.show_open_confirmation !== false) {
          offered.add(opening)
          setPrompt(true)
        }
      })
      .catch((err: unknown) => console.error('Error fetching ticket details:', err))
    return () => {
      live = false
    }
    // Once per ticket shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [found, ticketId, nickname])

  const record = ticket.data
  const entries = history.data ?? []
  const progressed = hasProgressed(statuses, entries)
  const currentId = record?.ticket_status_id || record?.ticket_status?.id || ''
  const currentName = statuses.find((s) => s.id === currentId)?.name || (record ? statusName(record) : '') || t('detail.selectStatus')

  const changeStatus = async (statusId: string) => {
    setStatusOpen(false)
    try {
      const res = await ticketsApi.updateStatus(nickname, { ticket_id: ticketId, status_id: statusId })
      const body = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string; data?: Partial<TicketRecord> }
      if (!res.ok || body.success === false) {
        notificationCentre.shortToast(body.message || t('detail.statusFailed'), 'error')
        return
      }
      client.setQueryData<TicketRecord>(ticketKey(nickname, ticketId), (old) => (old ? { ...old, ...body.data } : old))
      setRefreshKey((n) => n + 1)
      refresh()
    } catch {
      notificationCentre.shortToast(t('detail.statusFailed'), 'error')
    }
  }

  const assignToMe = async () => {
    setAssigning(true)
    try {
      const res = await ticketsApi.assignSelf(nickname, { ticket_id: ticketId })
      const body = (await res.json().catch(() => ({}))) as { success?: boolean }
      if (!res.ok || body.success !== true) {
        notificationCentre.shortToast(t('assign.failed'), 'error')
        return
      }
      if (settings.assign_status_id) {
        await ticketsApi.updateStatus(nickname, { ticket_id: ticketId, status_id: settings.assign_status_id }).catch(() => undefined)
      }
      setPrompt(false)
      setRefreshKey((n) => n + 1)
      notificationCentre.shortToast(t('assign.done'), 'success')
      refresh()
    } catch (err) {
      console.error('Assign self error:', err)
    } finally {
      setAssigning(false)
    }
  }

  // A full page is closed by leaving it; an embedded one by its tab.
  useEffect(() => (embedded ? undefined : () => ticketClosed(nickname, ticketId)), [embedded, nickname, ticketId])

  // a: assign to me; s: the status list; ?: the keys. Never while typing or with a dialog open.
  useWindowKeys((e) => {
    if (editOpen || prompt || detailsOpen || helpOpen || peopleDialog || !found) return
    const action = detailKey(e)
    if (!action || (action === 'help' && embedded)) return
    e.preventDefault()
    e.stopPropagation()
    if (action === 'assign') void assignToMe()
    else if (action === 'status') setStatusOpen(true)
    else if (!embedded) setHelpOpen(true)
  })

  const back = () => {
    if (embedded && onClose) return onClose()
    const from = params.get('from')
    void navigate(from && from.startsWith('/') ? from : `/${nickname}/tickets`)
  }

  if (ticket.isError) {
    return (
      <Stack p="md" data-testid="ticket-not-found">
        <Button variant="subtle" leftSection={<IconArrowLeft size={16} />} onClick={back} w="fit-content">
          {t('detail.back')}
        </Button>
        <Alert color="gray" title={t('detail.notFound')}>
          {t('detail.notFoundText')}
        </Alert>
      </Stack>
    )
  }
  if (!record) return <Skeleton height={220} radius="md" aria-busy="true" />

  const nodes = timeline(entries, { name: statusName(record), id: currentId, createdAt: record.created_at })
  const response = slaClockText('response', record.sla_response_status, record.sla_response_elapsed_minutes, record.sla_response_target_minutes)
  const resolution = slaClockText(
    'resolution',
    record.sla_resolution_status,
    record.sla_resolution_elapsed_minutes,
    record.sla_resolution_target_minutes,
  )
  const clocks = [
    { state: record.sla_response_status, clock: response, label: t('detail.respSla') },
    { state: record.sla_resolution_status, clock: resolution, label: t('detail.resolutionSla') },
  ].filter((c) => c.state && c.state !== 'na')
  const customer = record.customer_name || record.customer?.display_name || record.customer?.name || ''
  const code = record.code || record.customer?.code || ''
  const contact = record.contact_name || record.contact?.display_name || record.contact?.name || ''
  const description = shortDescription(record.description ?? '')
  const priority = Number.isInteger(record.priority) && (record.priority ?? -1) >= 0 && (record.priority ?? 4) <= 3 ? record.priority : null

  const copy = async () => {
    const text = copyText(
      {
        number: record.ticket_number,
        title: record.title,
        status: statusName(record),
        code,
        customer,
        contact,
        assignee: record.assigned_agent_name,
        description: record.description,
        policy: record.sla_policy_name,
        createdAt: record.created_at,
      },
      (iso) => formatDateTime(new Date(iso)),
    )
    try {
      await navigator.clipboard.writeText(text)
      setCopied(true)
      setTimeout(() => setCopied(false), 2000)
    } catch {
      // A refused clipboard leaves the button as it was.
    }
  }

  const toggleProgress = () => {
    setProgressOpen((open) => {
      try {
        localStorage.setItem(PROGRESS_KEY, open ? '0' : '1')
      } catch {
        // The choice holds for this view.
      }
      return !open
    })
  }

  const statusControl =
    statuses.length > 0 ? (
      <Menu opened={statusOpen} onChange={setStatusOpen} position="bottom-start" withinPortal>
        <Menu.Target>
          <Button
            size="compact-sm"
            variant="light"
            color={FAMILY_COLOR[statusFamily(currentName)]}
            rightSection={<IconChevronDown size={14} />}
            data-testid="status-control"
          >
            <UserText>{currentName}</UserText>
          </Button>
        </Menu.Target>
        <Menu.Dropdown>
          {statuses.map((s) => {
            const locked = !!heldBy || (progressed && isOpenStatus(s))
            return (
              <Menu.Item
                key={s.id}
                disabled={locked}
                onClick={() => void changeStatus(s.id)}
                leftSection={s.id === currentId ? <IconCheck size={14} /> : <span style={{ width: 14 }} />}
                rightSection={
                  heldBy ? (
                    <Text size="xs">{t('wf.board.lockedBy', { ref: heldBy })}</Text>
                  ) : locked ? (
                    <Text size="xs">{t('detail.locked')}</Text>
                  ) : null
                }
              >
                <UserText>{s.name}</UserText>
              </Menu.Item>
            )
          })}
        </Menu.Dropdown>
      </Menu>
    ) : null

  const actions = (
    <Menu position="bottom-end" withinPortal>
      <Menu.Target>
        <ActionIcon variant="default" aria-label={t('detail.actions')}>
          <IconDots size={16} />
        </ActionIcon>
      </Menu.Target>
      <Menu.Dropdown>
        <Menu.Item onClick={() => setEditOpen(true)}>{t('detail.edit')}</Menu.Item>
        <Menu.Item onClick={() => setDetailsOpen(true)}>{t('detail.details')}</Menu.Item>
        <Menu.Item onClick={() => void copy()}>{copied ? t('detail.copied') : t('detail.copy')}</Menu.Item>
        <Menu.Item onClick={() => setPeopleDialog('participants')}>{t('detail.participants')}</Menu.Item>
        <Menu.Item onClick={() => setPeopleDialog('add-participant')}>{t('wf.people.addTitle')}</Menu.Item>
        <Menu.Item onClick={() => setPeopleDialog('forward')}>{t('wf.forward.action')}</Menu.Item>
        <Menu.Item disabled={inProject(links.data ?? [])} onClick={() => setPeopleDialog('handoff')}>
          {inProject(links.data ?? []) ? t('wf.handoff.already') : t('wf.handoff.action')}
        </Menu.Item>
        {embedded && onClose ? <Menu.Item onClick={onClose}>{t('detail.close')}</Menu.Item> : null}
      </Menu.Dropdown>
    </Menu>
  )

  const people = (
    <ParticipantsPanel
      ticketId={ticketId}
      assigneeName={record.assigned_agent_name}
      participants={participants.data ?? []}
      loading={participants.isPending}
      onChanged={() => void participants.refetch()}
    />
  )
  const linkedWork = <LinkedWork ticketId={ticketId} links={links.data ?? []} onLinkRefreshed={() => void links.refetch()} />

  const progress = (
    <Paper withBorder p="xs">
      <Group justify="space-between">
        <Tooltip label={progressOpen ? t('detail.collapse') : t('detail.expand')}>
          <Button variant="subtle" size="compact-sm" onClick={toggleProgress}>
            {t('detail.progress')}
          </Button>
        </Tooltip>
        <Chip label={statusName(record) || t('inbox.open')} color={FAMILY_COLOR[statusFamily(statusName(record))]} />
      </Group>
      {history.isPending ? (
        <Group>
          <Skeleton h={20} w={80} />
          <Skeleton h={20} w={80} />
          <Skeleton h={20} w={80} />
        </Group>
      ) : nodes.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('detail.noHistory')}
        </Text>
      ) : progressOpen ? (
        <Stack gap={4} component="ol" m={0} data-testid="progress">
          {nodes.map((n, i) => (
            <Group key={i} component="li" gap="xs">
              <Text size="sm" fw={n.current ? 700 : 400}>
                <UserText>{n.name}</UserText>
              </Text>
              <Text size="xs" c="dimmed">
                {formatDateTime(new Date(n.at))} · {n.by ? <UserText>{n.by}</UserText> : n.first ? t('detail.created') : ''}
              </Text>
            </Group>
          ))}
        </Stack>
      ) : (
        <Text size="sm" data-testid="progress">
          {nodes.map((n) => n.name).join(' → ')}
        </Text>
      )}
    </Paper>
  )

  return (
    <Stack gap="sm" data-ticket-detail={ticketId} style={{ minWidth: 0 }}>
      <Group justify="space-between" wrap="nowrap" align="flex-start">
        <Group gap="xs" wrap="nowrap" style={{ minWidth: 0 }}>
          <ActionIcon variant="subtle" aria-label={t('detail.back')} onClick={back}>
            <IconArrowLeft size={18} />
          </ActionIcon>
          <div style={{ minWidth: 0 }}>
            <Title order={3} lineClamp={2}>
              <UserText>{record.title || t('inbox.untitled')}</UserText>
            </Title>
            <Group gap="xs">
              <Text size="sm" fw={600}>
                #{record.ticket_number}
              </Text>
              {customer ? (
                <Text size="sm" c="dimmed">
                  <UserText>{code ? `${code} · ${customer}` : customer}</UserText>
                </Text>
              ) : null}
              {contact ? (
                <Text size="sm" c="dimmed">
                  <UserText>{contact}</UserText>
                </Text>
              ) : null}
              <Tooltip label={t('detail.assigned')}>
                <Text size="sm" data-testid="assignee">
                  {record.assigned_agent_name ? <UserText>{record.assigned_agent_name}</UserText> : t('detail.unassigned')}
                </Text>
              </Tooltip>
            </Group>
          </div>
        </Group>
        <Group gap="xs" wrap="nowrap">
          {wide ? (
            <Tooltip label={t('detail.copyTip')}>
              <Button variant="default" size="compact-sm" onClick={() => void copy()}>
                {copied ? t('detail.copied') : t('detail.copy')}
              </Button>
            </Tooltip>
          ) : null}
          {onToggleMaximize ? (
            <ActionIcon variant="default" aria-label={isMaximized ? t('detail.showList') : t('detail.maximize')} onClick={onToggleMaximize}>
              {isMaximized ? <IconMinimize size={16} /> : <IconMaximize size={16} />}
            </ActionIcon>
          ) : null}
          {actions}
        </Group>
      </Group>
      {(record.custom_field_values ?? []).some((v) => v.display_value || v.value) ? (
        <Group gap={4}>
          {(record.custom_field_values ?? []).map((v) =>
            v.display_value || v.value ? <Chip key={v.field_definition_id} label={`${v.field_label}: ${v.display_value || v.value}`} /> : null,
          )}
        </Group>
      ) : null}
      {description.text ? (
        <Text size="sm">
          <b>{t('detail.description')}</b> <UserText>{expanded ? (record.description ?? '') : description.text}</UserText>{' '}
          {description.cut ? (
            <Button variant="subtle" size="compact-xs" onClick={() => setExpanded((e) => !e)}>
              {expanded ? t('detail.showLess') : t('detail.showMore')}
            </Button>
          ) : null}
        </Text>
      ) : null}
      <Group gap="xs">
        {statusControl}
        {priority !== null ? <Chip label={t(`priority.${priority}`)} color={['gray', 'blue', 'orange', 'red'][priority ?? 0]} /> : null}
        {clocks.map((c) =>
          wide ? (
            <Badge key={c.label} variant="light" color={TONE_COLOR[c.clock.tone]}>
              {c.clock.text}
            </Badge>
          ) : (
            <Paper key={c.label} withBorder px="xs" py={2}>
              <Text size="xs" c="dimmed">
                {c.label}
              </Text>
              <Text size="xs" c={TONE_COLOR[c.clock.tone]}>
                {c.clock.short}
              </Text>
            </Paper>
          ),
        )}
      </Group>
      {wide ? (
        // A wide full page keeps the people and linked work in view beside the conversation.
        <Group align="flex-start" wrap="nowrap" gap="md">
          <Stack gap="sm" style={{ flex: 1, minWidth: 0 }}>
            {progress}
            <ChatComponent ticketId={ticketId} refreshKey={refreshKey} />
          </Stack>
          <Paper withBorder p="sm" w={300} style={{ flexShrink: 0 }} data-testid="ticket-side-panel">
            <Stack gap="md">
              {people}
              {linkedWork}
            </Stack>
          </Paper>
        </Group>
      ) : (
        <>
          {progress}
          <ChatComponent ticketId={ticketId} refreshKey={refreshKey} />
        </>
      )}
      <Modal opened={prompt} onClose={() => setPrompt(false)} title={t('assign.title')}>
        <Text size="sm">
          {t('assign.text')} <b>{t('assign.inProgress')}</b>?
        </Text>
        <Group justify="flex-end" mt="md">
          <Button variant="default" disabled={assigning} onClick={() => setPrompt(false)}>
            {t('assign.just')}
          </Button>
          <Button disabled={assigning} onClick={() => void assignToMe()}>
            {assigning ? t('assign.running') : t('assign.accept')}
          </Button>
        </Group>
      </Modal>
      <Modal opened={detailsOpen} onClose={() => setDetailsOpen(false)} title={t('detail.details')}>
        <Stack gap="xs">
          {customer ? <Text size="sm">{`${t('detail.customer')}: ${code ? `${code} · ` : ''}${customer}`}</Text> : null}
          {contact ? <Text size="sm">{`${t('detail.contact')}: ${contact}`}</Text> : null}
          <Text size="sm">{`${t('detail.assignedTo')}: ${record.assigned_agent_name || t('detail.unassigned')}`}</Text>
          {record.sla_policy_name ? (
            <Group gap="xs">
              <Text size="sm">{`${t('detail.sla')}: ${record.sla_policy_name}`}</Text>
              {clocks.map((c) => (
                <Badge key={c.label} variant="light" color={TONE_COLOR[c.clock.tone]}>
                  {c.clock.text}
                </Badge>
              ))}
            </Group>
          ) : null}
          {people}
          {linkedWork}
          {progress}
        </Stack>
      </Modal>
      {editOpen ? (
        <EditDialog
          ticket={record}
          statuses={statuses}
          locked={progressed}
          onClose={() => setEditOpen(false)}
          onSaved={() => {
            setEditOpen(false)
            setRefreshKey((n) => n + 1)
            refresh()
          }}
        />
      ) : null}
      {peopleDialog === 'forward' ? (
        <ForwardDialog
          ticketId={ticketId}
          assigneeId={record.assigned_agent_id}
          onClose={() => setPeopleDialog(null)}
          onForwarded={() => {
            setPeopleDialog(null)
            setRefreshKey((n) => n + 1)
            refresh()
          }}
        />
      ) : null}
      <Modal opened={peopleDialog === 'participants'} onClose={() => setPeopleDialog(null)} title={t('detail.participants')}>
        {people}
      </Modal>
      {peopleDialog === 'add-participant' ? (
        <AddParticipantDialog
          ticketId={ticketId}
          onClose={() => setPeopleDialog(null)}
          onAdded={() => {
            setPeopleDialog(null)
            void participants.refetch()
          }}
        />
      ) : null}
      {peopleDialog === 'handoff' ? (
        <HandOffDialog
          ticket={record}
          onClose={() => setPeopleDialog(null)}
          onPassed={() => {
            setPeopleDialog(null)
            refresh()
            void links.refetch()
          }}
        />
      ) : null}
      <KeyHelp opened={helpOpen} onClose={() => setHelpOpen(false)} />
    </Stack>
  )
}
