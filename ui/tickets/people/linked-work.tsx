import { Alert, Button, Group, Modal, Skeleton, Stack, Text, UnstyledButton, Tooltip } from '@mantine/core'
import { useEffect, useState } from 'react'
import { Chip, UserText, useT } from '../../core'
import { ticketLinksApi } from '../api'
import type { RemoteDetails, TicketLink, TicketLinkLive } from '../model/people-and-links'
import { answerOf, dataOf, timeOf, useNickname } from '../workflow/service-call'
import { appName, linkStatusColor, linkStatusText, liveNotice } from './links-model'

function shortDate(iso: string | null | undefined): string {
  if (!iso) return ''
  const d = new Date(iso)
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleDateString(undefined, { month: 'short', day: '2-digit' })
}

export function LinkStatusPill({ status }: { status: string | null | undefined }) {
  return <Chip label={linkStatusText(status)} color={linkStatusColor(status)} />
}

/** The ticket's linked work; shown only when there is some. */
export function LinkedWork({
  ticketId,
  links,
  onLinkRefreshed,
}: {
  ticketId: string
  links: readonly TicketLink[]
  onLinkRefreshed: (link: TicketLink) => void
}) {
  const t = useT('tickets')
  const [open, setOpen] = useState<TicketLink | null>(null)
  if (links.length === 0) return null
  return (
    <Stack gap={4}>
      <Text fw={600} size="sm">
        {t('wf.links.title')}
      </Text>
      {links.map((l) => (
        <Tooltip key={l.id} label={t('wf.links.openLive')}>
          <UnstyledButton onClick={() => setOpen(l)} data-testid="linked-work-row">
            <Group justify="space-between" wrap="nowrap">
              <Stack gap={0} miw={0}>
                <Text size="sm" fw={600}>
                  {l.remote_ref || l.remote_type}
                </Text>
                <Text size="xs" c="dimmed">
                  {t('wf.links.typeIn', { type: l.remote_type, app: appName(l.remote_app) })}
                  {l.remote_updated_at ? ` · ${shortDate(l.remote_updated_at)}` : ''}
                </Text>
              </Stack>
              <LinkStatusPill status={l.remote_status} />
            </Group>
          </UnstyledButton>
        </Tooltip>
      ))}
      {open ? (
        <LiveDetailsDialog
          ticketId={ticketId}
          link={open}
          onClose={() => setOpen(null)}
          onRefreshed={(link) => {
            setOpen(link)
            onLinkRefreshed(link)
          }}
        />
      ) : null}
    </Stack>
  )
}

function LiveDetailsDialog({
  ticketId,
  link,
  onClose,
  onRefreshed,
}: {
  ticketId: string
  link: TicketLink
  onClose: () => void
  onRefreshed: (link: TicketLink) => void
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const [loading, setLoading] = useState(true)
  const [remote, setRemote] = useState<RemoteDetails | null>(null)
  const [notice, setNotice] = useState<string | null>(null)
  useEffect(() => {
    let live = true
    void answerOf(() => ticketLinksApi.remote(nick, { ticket_id: ticketId, link_id: link.id })).then((answer) => {
      if (!live) return
      setLoading(false)
      const data = dataOf<TicketLinkLive>(answer)
      if (answer.status === 0 && !answer.body) return setNotice(t('wf.links.notice.failedOutright'))
      if (!answer.ok || data?.live !== true) return setNotice(t(liveNotice(data?.reason, answer.status)))
      setRemote(data.remote ?? {})
      if (data.link) onRefreshed(data.link)
    })
    return () => {
      live = false
    }
    // The dialog loads once per opened link.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [nick, ticketId, link.id])
  const rows: Array<[string, string | undefined]> = remote
    ? [
        [t('wf.links.priority'), remote.priority],
        [t('wf.links.type'), remote.issue_type],
        [t('wf.links.project'), remote.project_name || remote.project_key],
        [t('wf.links.assignedTo'), remote.assignee_name || remote.developer_name],
        [t('wf.links.reportedBy'), remote.reporter_name],
        [t('wf.links.due'), remote.due_date ? shortDate(remote.due_date) : undefined],
        [t('wf.links.lastUpdated'), remote.updated_at ? timeOf(remote.updated_at) : undefined],
        [t('wf.links.description'), remote.description],
      ]
    : []
  return (
    <Modal
      opened
      onClose={onClose}
      title={
        <Stack gap={0}>
          <Text fw={600}>{t('wf.links.typeIn', { type: link.remote_type, app: appName(link.remote_app) })}</Text>
          <Text size="sm">
            {link.remote_ref}
            {remote?.title ? ' · ' : ''}
            {remote?.title ? <UserText>{remote.title}</UserText> : null}
          </Text>
        </Stack>
      }
    >
      <Stack>
        {loading ? <Skeleton height={80} /> : null}
        {notice ? (
          <Alert color="yellow" role="status">
            {notice}
          </Alert>
        ) : null}
        <Group gap="xs">
          <Text size="sm" fw={600}>
            {t('wf.links.status')}
          </Text>
          <LinkStatusPill status={remote?.status ?? link.remote_status} />
          {!remote && !loading ? (
            <Text size="xs" c="dimmed">
              {t('wf.links.lastKnown')}
            </Text>
          ) : null}
        </Group>
        {rows
          .filter(([, v]) => v)
          .map(([label, value]) => (
            <Group key={label} gap="xs" align="flex-start" wrap="nowrap">
              <Text size="sm" fw={600} miw={110}>
                {label}
              </Text>
              <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
                <UserText>{value}</UserText>
              </Text>
            </Group>
          ))}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('wf.close')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}
