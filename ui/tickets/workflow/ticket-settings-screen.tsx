import { Alert, CloseButton, Group, Paper, Select, Stack, Switch, Tabs, Text, Title } from '@mantine/core'
import { useEffect, useState } from 'react'
import { Navigate, useLocation, useNavigate } from 'react-router'
import { Chip, useT } from '../../core'
import { CustomFieldsEditor } from '../../directory'
import { ticketSettingsApi, ticketStatusApi } from '../api'
import type { TicketSettings } from '../model/ticket-admin'
import { agentDirectory, type DirectoryAgent } from './agent-directory'
import { answerOf, dataOf, useNickname } from './service-call'

const DEFAULTS: TicketSettings = { show_open_confirmation: true, assign_status_id: null, auto_participant_ids: [] }
const NO_CHANGE = '__none__'

interface StatusOption {
  id: string
  name?: string
  status_name?: string
}

function itemsOf<T>(data: unknown): T[] {
  if (Array.isArray(data)) return data as T[]
  const inner = (data as { data?: unknown; items?: unknown } | undefined) ?? {}
  if (Array.isArray(inner.items)) return inner.items as T[]
  if (inner.data !== undefined) return itemsOf<T>(inner.data)
  return []
}

type Control = 'confirm' | 'assign' | 'auto'

function GeneralSettings() {
  const t = useT('tickets')
  const nick = useNickname()
  const [loading, setLoading] = useState(true)
  const [settings, setSettings] = useState<TicketSettings>(DEFAULTS)
  const [statuses, setStatuses] = useState<StatusOption[]>([])
  const [agents, setAgents] = useState<DirectoryAgent[]>([])
  const [saving, setSaving] = useState<Control | null>(null)
  const [failed, setFailed] = useState(false)

  useEffect(() => {
    let live = true
    void Promise.all([
      answerOf(() => ticketStatusApi.list(nick, { page: 1, limit: 200 })),
      agentDirectory(nick),
      answerOf(() => ticketSettingsApi.get(nick)),
    ]).then(([s, a, set]) => {
      if (!live) return
      setStatuses(itemsOf<StatusOption>(dataOf(s)))
      setAgents(a)
      const loaded = set.ok ? (dataOf<TicketSettings>(set) ?? (set.body as TicketSettings | null)) : null
      setSettings(loaded ? { ...DEFAULTS, ...loaded } : DEFAULTS)
      setLoading(false)
    })
    return () => {
      live = false
    }
  }, [nick])

  // The control changes first; a refused save puts the previous value back.
  const save = async (control: Control, patch: Partial<TicketSettings>) => {
    const previous = settings
    setSettings({ ...settings, ...patch })
    setSaving(control)
    setFailed(false)
    const answer = await answerOf(() => ticketSettingsApi.update(nick, { body: patch }))
    setSaving(null)
    if (!answer.ok) {
      setSettings(previous)
      setFailed(true)
    }
  }

  const statusLabel = (s: StatusOption) => s.name || s.status_name || s.id
  const agentLabel = (a: DirectoryAgent) => a.name || a.username || a.user_id
  const chosen = settings.assign_status_id
  const statusData = [{ value: NO_CHANGE, label: t('wf.settings.noChange') }, ...statuses.map((s) => ({ value: s.id, label: statusLabel(s) }))]
  if (chosen && !statuses.some((s) => s.id === chosen)) statusData.push({ value: chosen, label: t('wf.settings.selectedStatus') })
  const remaining = agents.filter((a) => !settings.auto_participant_ids.includes(a.user_id))
  const busy = (c: Control) => loading || saving === c

  return (
    <Stack>
      <div>
        <Title order={3}>{t('wf.settings.generalTitle')}</Title>
        <Text c="dimmed" size="sm">
          {t('wf.settings.generalHint')}
        </Text>
      </div>
      {failed ? (
        <Alert color="red" role="alert">
          {t('wf.settings.saveFailed')}
        </Alert>
      ) : null}
      <Paper withBorder p="md">
        <Switch
          label={t('wf.settings.openConfirmation')}
          description={saving === 'confirm' ? t('wf.saving') : t('wf.settings.openConfirmationHint')}
          checked={settings.show_open_confirmation}
          disabled={busy('confirm')}
          onChange={(e) => void save('confirm', { show_open_confirmation: e.currentTarget.checked })}
        />
      </Paper>
      <Paper withBorder p="md">
        <Select
          label={t('wf.settings.statusOnAssign')}
          description={saving === 'assign' ? t('wf.saving') : t('wf.settings.statusOnAssignHint')}
          data={statusData}
          value={chosen ?? NO_CHANGE}
          disabled={busy('assign')}
          allowDeselect={false}
          onChange={(v) => void save('assign', { assign_status_id: !v || v === NO_CHANGE ? null : v })}
        />
      </Paper>
      <Paper withBorder p="md">
        <Stack gap="xs">
          <Select
            label={t('wf.settings.autoParticipants')}
            description={saving === 'auto' ? t('wf.saving') : t('wf.settings.autoParticipantsHint')}
            placeholder={remaining.length === 0 && !loading ? t('wf.settings.allAgentsAdded') : t('wf.settings.addAgent')}
            data={remaining.map((a) => ({ value: a.user_id, label: agentLabel(a) }))}
            value={null}
            searchable
            disabled={busy('auto') || remaining.length === 0}
            onChange={(v) => v && void save('auto', { auto_participant_ids: [...settings.auto_participant_ids, v] })}
          />
          {!loading && settings.auto_participant_ids.length === 0 ? (
            <Text size="sm" c="dimmed">
              {t('wf.settings.noAutoParticipants')}
            </Text>
          ) : (
            <Group gap="xs">
              {settings.auto_participant_ids.map((id) => {
                const agent = agents.find((a) => a.user_id === id)
                const name = agent ? agentLabel(agent) : id
                return (
                  <Group key={id} gap={2} wrap="nowrap">
                    <Chip label={name} color="blue" />
                    <CloseButton
                      size="sm"
                      aria-label={t('wf.settings.remove', { name })}
                      disabled={busy('auto')}
                      onClick={() => void save('auto', { auto_participant_ids: settings.auto_participant_ids.filter((x) => x !== id) })}
                    />
                  </Group>
                )
              })}
            </Group>
          )}
        </Stack>
      </Paper>
    </Stack>
  )
}

export function TicketSettingsScreen() {
  const t = useT('tickets')
  const nick = useNickname()
  const location = useLocation()
  const navigate = useNavigate()
  if (/\/settings\/ticket\/?$/.test(location.pathname)) return <Navigate replace to={`/${nick}/settings/ticket/general`} />
  const tab = location.pathname.includes('custom-fields') ? 'custom-fields' : 'general'
  return (
    <Stack p="md">
      <Title order={2}>{t('wf.settings.title')}</Title>
      <Tabs value={tab} onChange={(v) => v && void navigate(`/${nick}/settings/ticket/${v}`)}>
        <Tabs.List>
          <Tabs.Tab value="general">{t('wf.settings.general')}</Tabs.Tab>
          <Tabs.Tab value="custom-fields">{t('wf.settings.customFields')}</Tabs.Tab>
        </Tabs.List>
      </Tabs>
      {tab === 'general' ? <GeneralSettings /> : <CustomFieldsEditor entity="ticket" />}
    </Stack>
  )
}
