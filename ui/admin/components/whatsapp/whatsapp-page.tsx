import { Alert, Badge, Button, Group, List, Loader, Skeleton, Stack, Table, Text, Title, Tooltip } from '@mantine/core'
import { IconCheck, IconRefresh } from '@tabler/icons-react'
import { Trans } from 'react-i18next'
import { useParams } from 'react-router'
import { confirm, formatDateTime, formatTime, notificationCentre, SectionCard, UserText, useT } from '../../../core'
import { deliversHere, replyStatusLabel, subscribeLine, type Failure, type Label } from '../../model/whatsapp'
import type { IncomingMessage, WebhookStatus } from '../../model/integration'
import { useRecentMessages, useWebhookStatus } from './use-whatsapp'
import { WhatsappRoutes } from './whatsapp-routes'

type Translate = ReturnType<typeof useT>

export function labelText(t: Translate, label: Label): string {
  return 'text' in label ? label.text : t(label.key, label.values ?? {})
}

function localTime(iso: string): string {
  const at = new Date(iso)
  return Number.isNaN(at.getTime()) ? iso : formatDateTime(at)
}

function SettingsList({ status, t }: { status: WebhookStatus; t: Translate }) {
  const s: Partial<NonNullable<WebhookStatus['settings']>> = status.settings ?? {}
  const meta = status.meta
  const here = deliversHere(status)
  const rows: [string, React.ReactNode][] = [
    [t('whatsapp.callbackUrl'), s.callback_url || '—'],
    [t('whatsapp.businessAccount'), s.business_account_id || '—'],
    [t('whatsapp.verifyToken'), s.verify_token_set ? t('whatsapp.set') : t('whatsapp.notSet')],
    [t('whatsapp.accessToken'), s.access_token_set ? t('whatsapp.set') : t('whatsapp.notSet')],
    [t('whatsapp.graphVersion'), s.graph_api_version || '—'],
    [
      t('whatsapp.meta'),
      meta ? (
        <Group gap="xs">
          <Badge color={meta.subscribed ? 'green' : 'gray'}>
            {meta.subscribed ? t('whatsapp.subscribed') + (meta.apps.length ? ` · ${meta.apps.join(', ')}` : '') : t('whatsapp.notSubscribed')}
          </Badge>
          {meta.current_callback_url ? (
            <Text size="sm">
              {t('whatsapp.deliveringTo', { url: meta.current_callback_url })} {here ? <IconCheck size={14} aria-label="✓" /> : null}
            </Text>
          ) : null}
        </Group>
      ) : (
        status.meta_error || t('whatsapp.notChecked')
      ),
    ],
  ]
  return (
    <Table variant="vertical" withTableBorder data-testid="whatsapp-settings">
      <Table.Tbody>
        {rows.map(([name, value]) => (
          <Table.Tr key={name}>
            <Table.Th w={200}>{name}</Table.Th>
            <Table.Td>{value}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  )
}

function Subscription({ nickname, t }: { nickname: string; t: Translate }) {
  const { status, loading, failure, refresh, subscribing, subscribe } = useWebhookStatus(nickname)
  const line = subscribeLine({ subscribing, loading, status, failure })
  const problems = status?.settings?.problems ?? []
  const onSubscribe = async () => {
    const s: Partial<NonNullable<WebhookStatus['settings']>> = status?.settings ?? {}
    const yes = await confirm(t('whatsapp.confirmBody', { account: s.business_account_id ?? '', url: s.callback_url ?? '' }), {
      title: t('whatsapp.confirmTitle'),
      confirmText: t('whatsapp.subscribe'),
    })
    if (!yes) return
    const result = await subscribe()
    if (result.ok) {
      const url = result.status?.settings?.callback_url ?? s.callback_url ?? ''
      notificationCentre.toast(t('whatsapp.subscribedToast'), t('whatsapp.subscribedBody', { url }), 'success')
    } else {
      const m = result.message
      const text = typeof m === 'string' ? m : labelText(t, (m as Failure).label)
      notificationCentre.toast(t('whatsapp.subscribeFailed'), text || t('whatsapp.requestFailed'), 'error')
    }
  }
  return (
    <SectionCard
      order={3}
      title={t('whatsapp.subscription')}
      text={<Trans t={t} i18nKey="whatsapp.subscriptionIntro" components={{ code1: <code />, code2: <code /> }} />}
      action={
        <Button variant="default" leftSection={loading ? <Loader size={14} /> : <IconRefresh size={14} />} disabled={loading} onClick={refresh}>
          {t('whatsapp.refresh')}
        </Button>
      }
    >
      <Stack gap="sm">
        {!status && loading ? <Skeleton height={160} /> : null}
        {failure ? <Alert color="red">{labelText(t, failure.label)}</Alert> : null}
        {status?.settings && !failure ? <SettingsList status={status} t={t} /> : null}
        {problems.length && !failure ? (
          <Alert color="yellow" title={t('whatsapp.notConfigured')}>
            <List size="sm">
              {problems.map((p) => (
                <List.Item key={p}>
                  <UserText>{p}</UserText>
                </List.Item>
              ))}
            </List>
          </Alert>
        ) : null}
        <Group>
          <Button disabled={!line.enabled} onClick={() => void onSubscribe()}>
            {subscribing ? t('whatsapp.subscribing') : deliversHere(status) ? t('whatsapp.subscribeAgain') : t('whatsapp.subscribe')}
          </Button>
          <Text size="sm" c="dimmed" data-testid="subscribe-line">
            {labelText(t, line.label)}
          </Text>
        </Group>
      </Stack>
    </SectionCard>
  )
}

function MessagesTable({ messages, t }: { messages: IncomingMessage[]; t: Translate }) {
  return (
    <Table striped withTableBorder data-testid="whatsapp-messages">
      <Table.Thead>
        <Table.Tr>
          {['date', 'type', 'mobile', 'profile', 'message', 'bot'].map((c) => (
            <Table.Th key={c}>{t(`whatsapp.col.${c}`)}</Table.Th>
          ))}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {messages.map((m) => (
          <Table.Tr key={m.provider_message_id}>
            <Table.Td>
              <Tooltip label={t('whatsapp.received', { time: localTime(m.received_at), id: m.provider_message_id })}>
                <span>{localTime(m.sent_at)}</span>
              </Tooltip>
            </Table.Td>
            <Table.Td>
              <Badge variant="light">{m.message_type}</Badge>
            </Table.Td>
            <Table.Td dir="ltr">+{m.mobile}</Table.Td>
            <Table.Td>{m.profile_name || '—'}</Table.Td>
            <Table.Td>{m.text || '—'}</Table.Td>
            <Table.Td>{labelText(t, replyStatusLabel(m))}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  )
}

function RecentMessages({ nickname, target, t }: { nickname: string; target: string | null; t: Translate }) {
  const { messages, failure, checkedAt, refresh, loading } = useRecentMessages(nickname)
  return (
    <SectionCard
      order={3}
      title={t('whatsapp.recent')}
      text={t('whatsapp.recentIntro')}
      action={
        <Button variant="default" leftSection={<IconRefresh size={14} />} disabled={loading} onClick={refresh}>
          {t('whatsapp.refresh')}
        </Button>
      }
    >
      {failure ? (
        <Alert color="red">{'text' in failure.label && !failure.label.text ? t('whatsapp.loadFailed') : labelText(t, failure.label)}</Alert>
      ) : null}
      {checkedAt ? (
        <Text size="xs" c="dimmed" mb="xs">
          {t('whatsapp.lastChecked', { time: formatTime(checkedAt) })}
        </Text>
      ) : null}
      {messages === null ? (
        failure ? null : (
          <Skeleton height={120} />
        )
      ) : messages.length === 0 ? (
        <Text>{t('whatsapp.noMessages', { target: target || t('whatsapp.theWebhook') })}</Text>
      ) : (
        <MessagesTable messages={messages} t={t} />
      )}
    </SectionCard>
  )
}

export function WhatsappPage() {
  const { nickname = '' } = useParams()
  const t = useT('admin')
  const { status } = useWebhookStatus(nickname)
  return (
    <Stack p="md" gap="md">
      <div>
        <Title order={2}>{t('whatsapp.title')}</Title>
        <Text c="dimmed">{t('whatsapp.intro')}</Text>
      </div>
      <Subscription nickname={nickname} t={t} />
      <WhatsappRoutes nickname={nickname} />
      <RecentMessages nickname={nickname} target={status?.settings?.callback_url ?? null} t={t} />
    </Stack>
  )
}
