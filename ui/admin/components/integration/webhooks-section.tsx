import { Alert, Badge, Button, Card, Checkbox, Code, Group, Modal, Stack, Table, Text, TextInput, Title, Tooltip } from '@mantine/core'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { confirm, Fill, formatDateTime, notificationCentre, serviceKey, useT, Verbatim } from '../../../core'
import { webhooksApi } from '../../api'
import { deliveryStateKey, type WebhookDelivery, type WebhookEndpoint } from '../../model/webhooks'
import { CopyButton } from './copy-button'
import { writeOutcome } from './use-answer'

function localTime(iso: string | null | undefined): string {
  if (!iso) return '—'
  const at = new Date(iso)
  return Number.isNaN(at.getTime()) ? '—' : formatDateTime(at)
}

function Deliveries({ nickname, endpoint }: { nickname: string; endpoint: WebhookEndpoint }) {
  const t = useT('integrations')
  const client = useQueryClient()
  const key = serviceKey(nickname, 'admin', 'webhook-deliveries', { endpoint: endpoint.id })
  const q = useQuery({
    queryKey: key,
    queryFn: async () => {
      const res = await webhooksApi.deliveries(nickname, { endpoint_id: endpoint.id })
      const body = (await res.json().catch(() => null)) as { data?: WebhookDelivery[] } | null
      if (!res.ok) throw new Error('failed')
      return Array.isArray(body?.data) ? body.data : []
    },
    retry: false,
  })
  const resend = async (d: WebhookDelivery) => {
    const r = await writeOutcome(() => webhooksApi.resend(nickname, { delivery_id: d.id }))
    if (!r.ok) return notificationCentre.toast(t('tokens.error'), r.message || t('hooks.resendFailed'), 'error')
    notificationCentre.toast(t('hooks.resent'), t('hooks.resentBody'), 'success')
    void client.invalidateQueries({ queryKey: key })
  }
  if (q.error) return <Alert color="red">{t('hooks.deliveriesFailed')}</Alert>
  if (!q.data?.length)
    return (
      <Text size="sm" c="dimmed">
        {t('hooks.noDeliveries')}
      </Text>
    )
  return (
    <Table withTableBorder>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('connect.colEvent')}</Table.Th>
          <Table.Th>{t('hooks.colState')}</Table.Th>
          <Table.Th>{t('connect.colAttempts')}</Table.Th>
          <Table.Th>{t('hooks.colAnswer')}</Table.Th>
          <Table.Th>{t('connect.colWhen')}</Table.Th>
          <Table.Th />
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {q.data.map((d) => (
          <Table.Tr key={d.id}>
            <Table.Td>{d.event_type}</Table.Td>
            <Table.Td>
              <Badge color={d.status === 'delivered' ? 'green' : d.status === 'failed' ? 'red' : 'yellow'}>{t(deliveryStateKey(d))}</Badge>
            </Table.Td>
            <Table.Td>{d.attempt_count}</Table.Td>
            <Table.Td>
              <Tooltip label={d.last_answer || '—'}>
                <span>{d.last_status ?? '—'}</span>
              </Tooltip>
            </Table.Td>
            <Table.Td>{localTime(d.created_at)}</Table.Td>
            <Table.Td>
              <Button size="xs" variant="default" onClick={() => void resend(d)}>
                {t('hooks.resend')}
              </Button>
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  )
}

export function WebhooksSection({ nickname }: { nickname: string }) {
  const t = useT('integrations')
  const client = useQueryClient()
  const key = serviceKey(nickname, 'admin', 'webhooks')
  const q = useQuery({
    queryKey: key,
    queryFn: async () => {
      const res = await webhooksApi.list(nickname)
      const body = (await res.json().catch(() => null)) as { data?: WebhookEndpoint[]; event_types?: string[] } | null
      if (!res.ok) throw new Error('failed')
      return { endpoints: Array.isArray(body?.data) ? body.data : [], types: Array.isArray(body?.event_types) ? body.event_types : [] }
    },
    retry: false,
  })
  const [url, setUrl] = useState('')
  const [types, setTypes] = useState<string[]>([])
  const [error, setError] = useState('')
  const [secret, setSecret] = useState<string | null>(null)
  const [open, setOpen] = useState<string | null>(null)
  const add = async () => {
    if (!url.trim() || types.length === 0) return setError(t('hooks.needBoth'))
    const r = await writeOutcome<{ secret: string }>(() => webhooksApi.create(nickname, { body: { url: url.trim(), event_types: types } }))
    if (!r.ok) return setError(r.message || t('hooks.addFailed'))
    setError('')
    setUrl('')
    setTypes([])
    setSecret(r.data.secret)
    void client.invalidateQueries({ queryKey: key })
  }
  const remove = async (e: WebhookEndpoint) => {
    if (!(await confirm(t('hooks.removeBody'), { title: t('hooks.removeTitle'), confirmText: t('connect.remove'), destructive: true }))) return
    const r = await writeOutcome(() => webhooksApi.remove(nickname, { endpoint_id: e.id }))
    if (!r.ok) return notificationCentre.toast(t('tokens.error'), t('hooks.removeFailed'), 'error')
    void client.invalidateQueries({ queryKey: key })
  }
  return (
    <Card withBorder data-testid="webhooks">
      <Title order={3}>{t('hooks.title')}</Title>
      <Text size="sm" c="dimmed" mb="sm">
        <Fill
          message={(m) => t('hooks.intro', m)}
          values={{ header: <Code dir="ltr">{'X-Quelt-Signature: t=<time>,v1=<hex>'}</Code>, success: <Code dir="ltr">2xx</Code> }}
        />
      </Text>
      <Stack gap="sm">
        <TextInput
          label={t('hooks.url')}
          placeholder="https://example.com/quelt-events"
          value={url}
          onChange={(e) => setUrl(e.currentTarget.value)}
        />
        <Group gap="xs">
          {(q.data?.types ?? []).map((type) => (
            <Checkbox
              key={type}
              label={<Verbatim>{type}</Verbatim>}
              checked={types.includes(type)}
              onChange={(e) => setTypes((old) => (e.currentTarget.checked ? [...old, type] : old.filter((x) => x !== type)))}
            />
          ))}
        </Group>
        {error ? (
          <Text c="red" size="sm" role="alert">
            {error}
          </Text>
        ) : null}
        <Group>
          <Button onClick={() => void add()}>{t('hooks.add')}</Button>
        </Group>
        {q.error ? <Alert color="red">{t('hooks.loadFailed')}</Alert> : null}
        {(q.data?.endpoints ?? []).map((e) => (
          <Card withBorder key={e.id} data-endpoint={e.id}>
            <Group justify="space-between">
              <div>
                <Code>{e.url}</Code>
                <Text size="xs" c="dimmed">
                  {e.event_types.join(', ')}
                </Text>
              </div>
              <Group gap={4}>
                <Button size="xs" variant="default" onClick={() => setOpen(open === e.id ? null : e.id)}>
                  {t('hooks.deliveries')}
                </Button>
                <Button size="xs" color="red" variant="light" onClick={() => void remove(e)}>
                  {t('connect.remove')}
                </Button>
              </Group>
            </Group>
            {open === e.id ? <Deliveries nickname={nickname} endpoint={e} /> : null}
          </Card>
        ))}
      </Stack>
      {secret !== null ? (
        <Modal opened onClose={() => setSecret(null)} title={t('hooks.secretTitle')}>
          <Stack>
            <Text size="sm">{t('hooks.secretBody')}</Text>
            <Group wrap="nowrap">
              <Code block style={{ wordBreak: 'break-all', flex: 1 }}>
                {secret}
              </Code>
              <CopyButton text={secret} />
            </Group>
            <Group justify="flex-end">
              <Button onClick={() => setSecret(null)}>{t('tokens.done')}</Button>
            </Group>
          </Stack>
        </Modal>
      ) : null}
    </Card>
  )
}
