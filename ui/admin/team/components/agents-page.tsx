import { Avatar, Badge, Button, Group, Modal, Select, Stack, Text, TextInput, Title, Anchor } from '@mantine/core'
import { IconPlus } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useEffect, useRef, useState } from 'react'
import { useSearchParams } from 'react-router'
import { confirm, DataTable, keyPrefix, PermissionGate, serviceData, serviceKey, tokens, UserText, useT, type Column } from '../../../core'
import { agentsApi, rolesApi } from '../../api/team-api'
import type { AgentRecord, ParticipantKind, RoleRecord } from '../../model/team'
import { initialOf, pageOf, paletteColour, toast, useNickname, write } from '../service'

const PAGE_SIZE = 10
const SEARCH_DELAY_MS = 400

interface Draft {
  id: string | null
  email: string
  role_id: string | null
  participant_type: string | null
}

function AgentDialog({ draft, roles, onClose, onSaved }: { draft: Draft; roles: RoleRecord[]; onClose: () => void; onSaved: () => void }) {
  const t = useT('team')
  const nick = useNickname()
  const [form, setForm] = useState(draft)
  const [saving, setSaving] = useState(false)
  const save = async () => {
    setSaving(true)
    const body = { email: form.email, role_id: form.role_id ?? '', participant_type: Number(form.participant_type ?? 2) as ParticipantKind }
    const done = await write(
      () => (form.id ? agentsApi.update(nick, { agent_id: form.id, body: { ...body, status: 0 } }) : agentsApi.create(nick, { body })),
      t('agents.operationFailed'),
    )
    setSaving(false)
    if (done.ok) return onSaved()
    toast.error(done.unreachable ? t('common.wrong') : done.message)
  }
  return (
    <Modal opened onClose={onClose} title={form.id ? t('agents.editTitle') : t('agents.inviteTitle')}>
      <Stack>
        <Text size="sm" c="dimmed">
          {form.id ? t('agents.editText') : t('agents.inviteText')}
        </Text>
        <Select
          label={t('agents.participantType')}
          placeholder={t('agents.selectType')}
          data={[
            { value: '2', label: t('agents.typeAgent') },
            { value: '1', label: t('agents.typeWatcher') },
          ]}
          value={form.participant_type}
          onChange={(v) => setForm({ ...form, participant_type: v })}
        />
        <Select
          label={t('agents.role')}
          placeholder={t('agents.selectRole')}
          data={roles.map((r) => ({ value: r.id, label: r.name }))}
          value={form.role_id}
          onChange={(v) => setForm({ ...form, role_id: v })}
        />
        <TextInput
          label={t('agents.email')}
          placeholder={t('agents.emailPlaceholder')}
          value={form.email}
          onChange={(e) => setForm({ ...form, email: e.currentTarget.value })}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button disabled={saving} onClick={() => void save()}>
            {saving ? t('common.saving') : form.id ? t('agents.saveChanges') : t('agents.sendInvite')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

function AgentsList() {
  const t = useT('team')
  const nick = useNickname()
  const client = useQueryClient()
  const [params, setParams] = useSearchParams()
  const page = Math.max(1, Number.parseInt(params.get('page') ?? '1', 10) || 1)
  const q = params.get('q') ?? ''
  const [search, setSearch] = useState(q)
  const [draft, setDraft] = useState<Draft | null>(null)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)

  const agents = useQuery({
    queryKey: serviceKey(nick, 'team', 'agents', { page, q }),
    queryFn: async () => pageOf<AgentRecord>(await serviceData(() => agentsApi.list(nick, { page, limit: PAGE_SIZE, q }), t('common.failed'))),
  })
  const roles = useQuery({
    queryKey: serviceKey(nick, 'team', 'roles', { page: 1, limit: 100 }),
    queryFn: async () => {
      try {
        return pageOf<RoleRecord>(await serviceData(() => rolesApi.list(nick, { page: 1, limit: 100 }), '')).items
      } catch (err) {
        console.warn('[Agents] roles failed to load:', err)
        return []
      }
    },
  })
  const reload = () => void client.invalidateQueries({ queryKey: keyPrefix(nick, 'team') })
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current)
    },
    [],
  )

  const goSearch = (text: string) => {
    if (timer.current) clearTimeout(timer.current)
    const next = new URLSearchParams(params)
    next.set('page', '1')
    if (text.trim()) next.set('q', text)
    else next.delete('q')
    setParams(next, { replace: true })
  }
  const goPage = (n: number) => {
    const next = new URLSearchParams(params)
    next.set('page', String(n))
    setParams(next)
  }
  const remove = async (agent: AgentRecord) => {
    if (!tokens()) return toast.error(t('agents.sessionExpired'))
    const go = await confirm(t('agents.deleteQuestion'), { confirmText: t('common.delete'), destructive: true })
    if (!go) return
    const done = await write(() => agentsApi.delete(nick, { agent_id: agent.id }), t('common.deleteFailed'))
    if (!done.ok) return toast.error(done.message)
    reload()
  }
  const open = (agent: AgentRecord | null) =>
    setDraft(
      agent
        ? { id: agent.id, email: agent.email, role_id: agent.role_id || null, participant_type: String(agent.participant_type ?? 2) }
        : { id: null, email: '', role_id: null, participant_type: '2' },
    )

  const columns: Column<AgentRecord>[] = [
    {
      key: 'email',
      header: t('agents.email'),
      title: (a) => a.email,
      cell: (a) => (
        <Group gap="sm" wrap="nowrap">
          <Avatar size={28} radius="xl" color={paletteColour(a.email)}>
            {initialOf(a.email)}
          </Avatar>
          <UserText>{a.email}</UserText>
        </Group>
      ),
    },
    { key: 'role', header: t('agents.role'), cell: (a) => (a.role_name ? <UserText>{a.role_name}</UserText> : t('agents.noRole')), hideBelow: 'sm' },
    {
      key: 'type',
      header: t('agents.type'),
      width: '7rem',
      cell: (a) => <Badge variant="light">{(a.participant_type ?? 2) === 1 ? t('agents.typeWatcher') : t('agents.typeAgent')}</Badge>,
    },
    {
      key: 'actions',
      header: t('common.actions'),
      width: '11rem',
      cell: (a) => (
        <Group gap="xs" wrap="nowrap">
          <Button size="compact-sm" variant="light" onClick={() => open(a)}>
            {t('common.edit')}
          </Button>
          <Button size="compact-sm" variant="light" color="red" onClick={() => void remove(a)}>
            {t('common.delete')}
          </Button>
        </Group>
      ),
    },
  ]
  const data = agents.data
  const empty = !agents.isLoading && !agents.error && data?.items.length === 0 && !q
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={2}>{t('page.agents')}</Title>
        <Button leftSection={<IconPlus size={16} />} onClick={() => open(null)}>
          {t('agents.invite')}
        </Button>
      </Group>
      <Group>
        <TextInput
          placeholder={t('agents.search')}
          aria-label={t('agents.search')}
          value={search}
          onChange={(e) => {
            const text = e.currentTarget.value
            setSearch(text)
            if (timer.current) clearTimeout(timer.current)
            timer.current = setTimeout(() => goSearch(text), SEARCH_DELAY_MS)
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter') goSearch(search)
          }}
        />
        <Text size="sm" c="dimmed">
          {t('common.total', { total: data?.total ?? 0 })}
        </Text>
      </Group>
      {empty ? (
        <Stack align="center" py="xl" gap="xs">
          <Title order={4}>{t('agents.emptyTitle')}</Title>
          <Text c="dimmed">{t('agents.emptyText')}</Text>
          <Button onClick={() => open(null)}>{t('agents.invite')}</Button>
          <Anchor href="/docs">{t('common.learnMore')}</Anchor>
        </Stack>
      ) : (
        <DataTable
          label={t('page.agents')}
          columns={columns}
          rows={data?.items}
          rowKey={(a) => a.id}
          loading={agents.isLoading}
          error={agents.error ? agents.error.message || t('common.failed') : null}
          emptyText={t('agents.emptyTitle')}
          skeletonRows={5}
        />
      )}
      <Group justify="space-between">
        <Text size="sm">{t('common.pageOf', { page, pages: data?.pages ?? 1 })}</Text>
        <Group gap="xs">
          <Button size="compact-sm" variant="default" disabled={page <= 1} onClick={() => goPage(page - 1)}>
            {t('common.prev')}
          </Button>
          <Button size="compact-sm" variant="default" disabled={page >= (data?.pages ?? 1)} onClick={() => goPage(page + 1)}>
            {t('common.next')}
          </Button>
        </Group>
      </Group>
      {draft ? (
        <AgentDialog
          key={draft.id ?? 'new'}
          draft={draft}
          roles={roles.data ?? []}
          onClose={() => setDraft(null)}
          onSaved={() => {
            setDraft(null)
            reload()
          }}
        />
      ) : null}
    </Stack>
  )
}

export function AgentsPage() {
  return (
    <PermissionGate resource="agent" action="read">
      <AgentsList />
    </PermissionGate>
  )
}
