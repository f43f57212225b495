import {
  Alert,
  Avatar,
  Badge,
  Button,
  Card,
  Checkbox,
  Group,
  Modal,
  Select,
  SimpleGrid,
  Stack,
  Table,
  Text,
  TextInput,
  Title,
  Tooltip,
} from '@mantine/core'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState, type ReactNode } from 'react'
import { appId, confirm, Fill, formatDateTime, notificationCentre, serviceData, serviceKey, UserText, useT, Verbatim } from '../../../core'
import { ticketStatusApi } from '../../../tickets'
import { connectAppsApi, integrationRulesApi, integrationStatusApi } from '../../api'
import {
  appAction,
  appBadge,
  deliveryFrom,
  initialValues,
  initials,
  normalStatus,
  usableActions,
  outcomeLabel,
  ruleBadge,
  ruleOf,
  ruleSave,
  sourceAppLabel,
  splitFieldErrors,
  type AppEntry,
} from '../../model/automations'
import type { AutomationAction, AutomationRule, Delivery, IntegrationStatus } from '../../model/integration'

type Translate = ReturnType<typeof useT>

function localTime(iso: string | null | undefined): string {
  if (!iso) return '—'
  const at = new Date(iso)
  return Number.isNaN(at.getTime()) ? '—' : formatDateTime(at)
}

async function bodyOf(
  res: Response,
): Promise<{ success?: boolean; message?: string; data?: unknown; errors?: { fields?: Record<string, string> } } | null> {
  return (await res.json().catch(() => null)) as never
}

function SectionHead({
  title,
  intro,
  loading,
  onRefresh,
  t,
}: {
  title: string
  intro: ReactNode
  loading: boolean
  onRefresh: () => void
  t: Translate
}) {
  return (
    <Group justify="space-between" mb="sm">
      <div>
        <Title order={3}>{title}</Title>
        <Text size="sm" c="dimmed">
          {intro}
        </Text>
      </div>
      <Button variant="default" loading={loading} disabled={loading} onClick={onRefresh}>
        {t('connect.refresh')}
      </Button>
    </Group>
  )
}

const failedLogos = new Set<string>()

function AppLogo({ app }: { app: AppEntry }) {
  const [failed, setFailed] = useState(failedLogos.has(app.app_id))
  if (!app.logo_url || failed)
    return (
      <Avatar radius="sm">
        <UserText>{initials(app.name)}</UserText>
      </Avatar>
    )
  return (
    <Avatar
      radius="sm"
      src={app.logo_url}
      onError={() => {
        failedLogos.add(app.app_id)
        setFailed(true)
      }}
    />
  )
}

export function ConnectedApps({ workspaceId, workspaceName }: { workspaceId: string; workspaceName: string }) {
  const t = useT('integrations')
  const self = appId()
  const client = useQueryClient()
  const key = ['connect-apps', workspaceId]
  const apps = useQuery({
    queryKey: key,
    queryFn: async () => {
      const res = await connectAppsApi.list(workspaceId)
      const body = await bodyOf(res)
      if (!res.ok || body?.success === false) throw new Error('failed')
      return ((body?.data as { apps?: AppEntry[] })?.apps ?? []) as AppEntry[]
    },
    retry: false,
  })
  const [busy, setBusy] = useState<string | null>(null)
  const toggle = async (app: AppEntry, connect: boolean) => {
    if (!connect) {
      const yes = await confirm(t('connect.disconnectBody', { name: app.name }), {
        title: t('connect.disconnectTitle', { name: app.name }),
        confirmText: t('connect.disconnect'),
        destructive: true,
      })
      if (!yes) return
    }
    setBusy(app.app_id)
    let failure = ''
    try {
      const res = connect
        ? await connectAppsApi.connect(workspaceId, app.app_id, self)
        : await connectAppsApi.disconnect(workspaceId, app.app_id, self)
      const body = await bodyOf(res)
      if (res.status === 403) failure = t('connect.ownersOnly')
      else if (!res.ok || body?.success === false) failure = body?.message || t('connect.requestFailed')
    } catch (error) {
      failure = error instanceof Error && error.message ? error.message : t('connect.requestFailed')
    }
    setBusy(null)
    if (failure) return notificationCentre.toast(t('connect.switchFailed'), failure, 'error')
    notificationCentre.toast(
      t(connect ? 'connect.connected' : 'connect.disconnected'),
      t(connect ? 'connect.connectedBody' : 'connect.disconnectedBody', { name: app.name }),
      'success',
    )
    void client.invalidateQueries({ queryKey: key })
  }
  return (
    <Card withBorder data-testid="connected-apps">
      <SectionHead
        title={t('connect.appsTitle')}
        intro={<Fill message={(m) => t('connect.appsIntro', m)} values={{ workspace: <UserText>{workspaceName}</UserText> }} />}
        loading={apps.isFetching}
        onRefresh={() => void apps.refetch()}
        t={t}
      />
      {apps.isPending ? <Text c="dimmed">{t('connect.loadingApps')}</Text> : null}
      {apps.error ? <Alert color="red">{t('connect.appsFailed')}</Alert> : null}
      {apps.isSuccess && apps.data.length === 0 ? <Text c="dimmed">{t('connect.noApps')}</Text> : null}
      <SimpleGrid cols={{ base: 1, md: 3 }}>
        {(apps.data ?? []).map((app) => {
          const badge = appBadge(app, self)
          const action = appAction(app, self)
          const c = app.connect ?? {}
          return (
            <Card withBorder key={app.app_id} data-app={app.slug}>
              <Group>
                <AppLogo app={app} />
                <div>
                  <Text fw={600}>
                    <UserText>{app.name}</UserText>
                  </Text>
                  <Text size="xs" c="dimmed">
                    <Verbatim>{app.slug}</Verbatim>
                  </Text>
                </div>
                <Badge variant={badge === 'connected' || badge === 'self' ? 'filled' : 'light'}>{t(`connect.badge.${badge}`)}</Badge>
              </Group>
              {action === 'disconnect' || action === 'connect' ? (
                <Button
                  mt="sm"
                  size="xs"
                  variant={action === 'disconnect' ? 'default' : 'filled'}
                  disabled={busy === app.app_id}
                  onClick={() => void toggle(app, action === 'connect')}
                >
                  {busy === app.app_id ? (
                    t(action === 'connect' ? 'connect.connecting' : 'connect.working')
                  ) : action === 'connect' ? (
                    <Fill message={(m) => t('connect.connect', m)} values={{ name: <UserText>{app.name}</UserText> }} />
                  ) : (
                    t('connect.disconnect')
                  )}
                </Button>
              ) : null}
              {action === 'unavailable' ? (
                <Text size="sm" mt="sm" c="dimmed">
                  {t('connect.notAvailable')}
                </Text>
              ) : null}
              {app.description ? (
                <Text size="sm" mt="xs">
                  <UserText>{app.description}</UserText>
                </Text>
              ) : null}
              {app.data_center ? (
                <Text size="xs">
                  <Fill message={(m) => t('connect.region', m)} values={{ region: <Verbatim>{app.data_center.region}</Verbatim> }} />
                </Text>
              ) : null}
              <Text size="xs">{t('connect.events', { count: c.event_types?.length ?? 0 })}</Text>
              <Text size="xs">{t('connect.scopes', { granted: c.granted_scopes?.length ?? 0, total: c.scopes?.length ?? 0 })}</Text>
            </Card>
          )
        })}
      </SimpleGrid>
    </Card>
  )
}

export function BridgeStatus({ nickname }: { nickname: string }) {
  const t = useT('integrations')
  const status = useQuery({
    queryKey: serviceKey(nickname, 'admin', 'integration-status'),
    queryFn: async () =>
      normalStatus(
        (await serviceData<{ data?: Partial<IntegrationStatus> }>(() => integrationStatusApi.get(nickname), t('connect.statusFailed'))).data,
      ),
    retry: false,
  })
  const s = status.data
  const tile = (label: string, value: string | number, testid: string, alert = false) => (
    <Card withBorder data-testid={testid}>
      <Text size="xs" c="dimmed">
        {label}
      </Text>
      <Text fw={700} c={alert ? 'red' : undefined}>
        {value}
      </Text>
    </Card>
  )
  return (
    <Card withBorder data-testid="bridge-status">
      <SectionHead
        title={t('connect.statusTitle')}
        intro={t('connect.statusIntro')}
        loading={status.isFetching}
        onRefresh={() => void status.refetch()}
        t={t}
      />
      {status.isPending ? <Text c="dimmed">{t('connect.checking')}</Text> : null}
      {status.error ? <Alert color="red">{t('connect.statusFailed')}</Alert> : null}
      {s ? (
        <Stack>
          <SimpleGrid cols={{ base: 2, md: 4 }}>
            {tile(t('connect.broker'), s.broker_configured ? t('connect.brokerConnected') : t('connect.brokerNone'), 'tile-broker')}
            {tile(t('connect.published'), s.outbox.published, 'tile-published')}
            {tile(t('connect.pending'), s.outbox.pending, 'tile-pending')}
            {tile(t('connect.failed'), s.outbox.failed, 'tile-failed', s.outbox.failed > 0)}
          </SimpleGrid>
          <div>
            <Text size="sm" fw={600}>
              {t('connect.supportedScopes')}
            </Text>
            <Group gap={4}>
              {s.supported_scopes.map((sc) => (
                <Badge key={sc} variant="light" tt="none">
                  <Verbatim>{sc}</Verbatim>
                </Badge>
              ))}
            </Group>
          </div>
          <Text size="sm" fw={600}>
            {t('connect.recentFailures')}
          </Text>
          {s.recent_failures.length === 0 ? (
            <Text size="sm" c="dimmed">
              {t('connect.noFailures')}
            </Text>
          ) : (
            <Table withTableBorder>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('connect.colEvent')}</Table.Th>
                  <Table.Th>{t('connect.colAttempts')}</Table.Th>
                  <Table.Th>{t('connect.colError')}</Table.Th>
                  <Table.Th>{t('connect.colUpdated')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {s.recent_failures.map((f, i) => (
                  <Table.Tr key={i}>
                    <Table.Td>
                      <Verbatim>{f.event_type}</Verbatim>{' '}
                      <Text size="xs">
                        <Verbatim>{f.subject}</Verbatim>
                      </Text>
                    </Table.Td>
                    <Table.Td>{f.attempt_count}</Table.Td>
                    <Table.Td>{f.last_error ? <UserText>{f.last_error}</UserText> : t('connect.publishFailed')}</Table.Td>
                    <Table.Td>{localTime(f.updated_at)}</Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
          )}
        </Stack>
      ) : null}
    </Card>
  )
}

interface Statuses {
  id: string
  name: string
}

function RuleEditor({
  nickname,
  action,
  rule,
  statuses,
  onClose,
  onSaved,
}: {
  nickname: string
  action: AutomationAction
  rule?: AutomationRule
  statuses: Statuses[]
  onClose: () => void
  onSaved: () => void
}) {
  const t = useT('integrations')
  const [values, setValues] = useState(() => initialValues(action, rule))
  const [enabled, setEnabled] = useState(rule?.enabled ?? false)
  const [fieldErrors, setFieldErrors] = useState<Record<string, string>>({})
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const set = (name: string, v: string) => setValues((old) => ({ ...old, [name]: v }))
  const save = async () => {
    setSaving(true)
    setError('')
    setFieldErrors({})
    try {
      const res = await integrationRulesApi.save(nickname, { body: ruleSave(action, values, enabled) })
      const body = await bodyOf(res)
      if (res.status === 422 && body?.errors?.fields) {
        const { marked, unplaced } = splitFieldErrors(action.fields, body.errors.fields)
        setFieldErrors(marked)
        setError([Object.keys(marked).length ? t('connect.checkFields') : '', ...unplaced].filter(Boolean).join(' '))
      } else if (!res.ok || body?.success === false) {
        setError(body?.message || t('connect.requestFailed'))
      } else {
        notificationCentre.toast(t('connect.saved'), t('connect.savedBody'), 'success')
        onSaved()
      }
    } catch {
      setError(t('connect.saveFailed'))
    } finally {
      setSaving(false)
    }
  }
  return (
    <Modal opened onClose={onClose} title={<ActionText action={action.key} part="label" sent={action.label} />}>
      <Stack gap="sm">
        <Text size="sm">
          <ActionText action={action.key} part="description" sent={action.description} />
        </Text>
        <Checkbox
          label={enabled ? t('connect.active') : t('connect.paused')}
          checked={enabled}
          onChange={(e) => setEnabled(e.currentTarget.checked)}
        />
        {action.fields.map((f) => {
          const field = `${action.key}.${f.name}`
          const common = {
            label: <ActionText action={field} part="label" sent={f.label} />,
            withAsterisk: f.required,
            description: f.description ? <ActionText action={field} part="description" sent={f.description} /> : undefined,
            error: fieldErrors[f.name],
            'data-field': f.name,
          }
          if (f.source === 'ticket_statuses' && statuses.length)
            return (
              <Select
                key={f.name}
                {...common}
                data={[{ value: '', label: t('connect.workspaceDefault') }, ...statuses.map((s) => ({ value: s.id, label: s.name }))]}
                value={values[f.name] ?? ''}
                onChange={(v) => set(f.name, v ?? '')}
              />
            )
          if (f.type === 'enum')
            return (
              <Select
                key={f.name}
                {...common}
                data={[
                  ...(f.required ? [] : [{ value: '', label: t('connect.default') }]),
                  ...(f.options ?? []).map((o) => ({ value: o, label: t(`connect.option.${o}`, { defaultValue: o.replace(/_/g, ' ') }) })),
                ]}
                value={values[f.name] ?? ''}
                onChange={(v) => set(f.name, v ?? '')}
              />
            )
          if (f.type === 'bool')
            return (
              <Select
                key={f.name}
                {...common}
                data={[
                  { value: '', label: t('connect.default') },
                  { value: 'true', label: t('connect.yes') },
                  { value: 'false', label: t('connect.no') },
                ]}
                value={values[f.name] ?? ''}
                onChange={(v) => set(f.name, v ?? '')}
              />
            )
          return (
            <TextInput
              key={f.name}
              {...common}
              placeholder={f.default === null || f.default === undefined ? '' : String(f.default)}
              value={values[f.name] ?? ''}
              onChange={(e) => set(f.name, e.currentTarget.value)}
            />
          )
        })}
        {error ? (
          <Text c="red" size="sm" role="alert">
            {error}
          </Text>
        ) : null}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('tokens.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={saving}>
            {saving ? t('tokens.saving') : t('connect.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

/** The service's own actions and fields are worded in the catalogue; an unknown one as the service sent it. */
function ActionText({ action, part, sent }: { action: string; part: 'label' | 'description'; sent: string }) {
  const t = useT('integrations')
  const known = t(`connect.action.${action}.${part}`, { defaultValue: '' })
  return known ? <>{known}</> : <UserText>{sent}</UserText>
}

export function Automations({ nickname }: { nickname: string }) {
  const t = useT('integrations')
  const client = useQueryClient()
  const key = serviceKey(nickname, 'admin', 'automations')
  const q = useQuery({
    queryKey: key,
    queryFn: async () => {
      const [a, r, d] = await Promise.all([
        integrationRulesApi.actions(nickname),
        integrationRulesApi.list(nickname),
        integrationRulesApi.deliveries(nickname).catch(() => null),
      ])
      const [ab, rb, db] = await Promise.all([bodyOf(a), bodyOf(r), d ? bodyOf(d) : null])
      if (!a.ok || !r.ok || ab?.success === false || rb?.success === false) throw new Error('failed')
      const deliveries = d?.ok && Array.isArray(db?.data) ? (db.data as Delivery[]) : []
      let statuses: Statuses[] = []
      try {
        const sres = await ticketStatusApi.list(nickname, { page: 1, limit: 100 })
        const sb = (await bodyOf(sres))?.data as { items?: Statuses[]; data?: Statuses[] } | Statuses[] | undefined
        statuses = Array.isArray(sb) ? sb : (sb?.items ?? sb?.data ?? [])
      } catch {
        statuses = []
      }
      return { actions: usableActions(ab?.data), rules: Array.isArray(rb?.data) ? (rb.data as AutomationRule[]) : [], deliveries, statuses }
    },
    retry: false,
  })
  const [editing, setEditing] = useState<AutomationAction | null>(null)
  const reload = () => void client.invalidateQueries({ queryKey: key })
  const remove = async (rule: AutomationRule) => {
    if (!(await confirm(t('connect.removeBody'), { title: t('connect.removeTitle'), confirmText: t('connect.remove'), destructive: true }))) return
    const res = await integrationRulesApi.remove(nickname, { rule_id: rule.id }).catch(() => null)
    if (!res?.ok) return notificationCentre.toast(t('tokens.error'), t('connect.removeFailed'), 'error')
    notificationCentre.toast(t('connect.removed'), t('connect.removedBody'), 'success')
    reload()
  }
  const data = q.data
  return (
    <Card withBorder data-testid="automations">
      <SectionHead
        title={t('connect.automationsTitle')}
        intro={t('connect.automationsIntro')}
        loading={q.isFetching}
        onRefresh={() => void q.refetch()}
        t={t}
      />
      {q.isPending ? <Text c="dimmed">{t('connect.loadingAutomations')}</Text> : null}
      {q.error ? <Alert color="red">{t('connect.automationsFailed')}</Alert> : null}
      {data && data.actions.length === 0 ? <Text c="dimmed">{t('connect.noActions')}</Text> : null}
      <Stack>
        {(data?.actions ?? []).map((action) => {
          const rule = ruleOf(action, data?.rules ?? [])
          const badge = ruleBadge(rule)
          return (
            <Card withBorder key={action.key} data-action={action.key}>
              <Group justify="space-between">
                <div>
                  <Text fw={600}>
                    <ActionText action={action.key} part="label" sent={action.label} />
                  </Text>
                  <Text size="sm">
                    <ActionText action={action.key} part="description" sent={action.description} />
                  </Text>
                  <Text size="xs" c="dimmed">
                    <Fill
                      message={(m) => t('connect.when', m)}
                      values={{
                        event: <Verbatim>{action.event_types[0] ?? ''}</Verbatim>,
                        app: action.source_apps[0] ? <UserText>{sourceAppLabel(action.source_apps[0])}</UserText> : t('connect.anyApp'),
                      }}
                    />
                  </Text>
                </div>
                <Group>
                  <Badge color={badge === 'active' ? 'green' : 'gray'}>{t(`connect.rule.${badge}`)}</Badge>
                  <Button size="xs" variant="default" onClick={() => setEditing(action)}>
                    {rule ? t('kb.edit') : t('connect.setUp')}
                  </Button>
                  {rule ? (
                    <Button size="xs" color="red" variant="light" onClick={() => void remove(rule)}>
                      {t('connect.remove')}
                    </Button>
                  ) : null}
                </Group>
              </Group>
            </Card>
          )
        })}
        {data?.deliveries.length ? (
          <>
            <Text fw={600}>{t('connect.recentEvents')}</Text>
            <Table withTableBorder data-testid="deliveries">
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('connect.colFrom')}</Table.Th>
                  <Table.Th>{t('connect.colResult')}</Table.Th>
                  <Table.Th>{t('connect.colCreated')}</Table.Th>
                  <Table.Th>{t('connect.colWhen')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {data.deliveries.slice(0, 20).map((d) => (
                  <Table.Tr key={d.id}>
                    <Table.Td>
                      {deliveryFrom(d)} · {sourceAppLabel(d.source_app) ?? t('connect.anyApp')}
                    </Table.Td>
                    <Table.Td>
                      <Tooltip label={d.error || outcomeLabel(d.outcome)}>
                        <span>{outcomeLabel(d.outcome)}</span>
                      </Tooltip>
                    </Table.Td>
                    <Table.Td>{d.target_ref || '—'}</Table.Td>
                    <Table.Td>{localTime(d.processed_at)}</Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
          </>
        ) : null}
      </Stack>
      {editing && data ? (
        <RuleEditor
          nickname={nickname}
          action={editing}
          rule={ruleOf(editing, data.rules)}
          statuses={data.statuses}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null)
            reload()
          }}
        />
      ) : null}
    </Card>
  )
}
