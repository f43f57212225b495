import { ActionIcon, Button, Checkbox, Group, Paper, ScrollArea, Stack, Text, TextInput, Title, Tooltip, UnstyledButton } from '@mantine/core'
import { IconPencil, IconTrash, IconUsers } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useEffect, useMemo, useState } from 'react'
import { confirm, keyPrefix, serviceData, serviceKey, UserText, useT } from '../../../core'
import { agentsApi, agentTeamsApi } from '../../api/team-api'
import type { AgentRecord, AgentTeam } from '../../model/team'
import { pageOf, toast, write } from '../service'

const MAX_NAME = 100

const shownName = (p: { name?: string | undefined; user_name?: string | undefined; username?: string | undefined; email: string }) =>
  p.name || p.user_name || p.username || p.email

export interface TeamsPanelProps {
  nickname: string
  selectedTeamId: string | null
  /** The selected team drives the team insights; null when there are no teams. */
  onSelect: (teamId: string | null) => void
}

function MemberEditor({
  team,
  agents,
  busy,
  onCancel,
  onSave,
}: {
  team: AgentTeam
  agents: AgentRecord[]
  busy: boolean
  onCancel: () => void
  onSave: (ids: string[]) => void
}) {
  const t = useT('team')
  const [ticked, setTicked] = useState(() => new Set(team.members.map((m) => m.id)))
  const [search, setSearch] = useState('')
  const needle = search.trim().toLowerCase()
  const shown = agents.filter((a) => !needle || (a.name ?? '').toLowerCase().includes(needle) || a.email.toLowerCase().includes(needle))
  return (
    <Paper withBorder p="sm" data-member-editor={team.id}>
      <Stack gap="xs">
        <TextInput
          size="xs"
          placeholder={t('teams.searchAgents')}
          aria-label={t('teams.searchAgents')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
        />
        <ScrollArea.Autosize mah={220}>
          <Stack gap={4}>
            {shown.length === 0 ? (
              <Text size="sm" c="dimmed">
                {t('teams.noMatch')}
              </Text>
            ) : null}
            {shown.map((a) => (
              <Checkbox
                key={a.id}
                size="xs"
                label={a.name ? `${a.name} · ${a.email}` : a.email}
                checked={ticked.has(a.id)}
                onChange={(e) => {
                  const next = new Set(ticked)
                  if (e.currentTarget.checked) next.add(a.id)
                  else next.delete(a.id)
                  setTicked(next)
                }}
              />
            ))}
          </Stack>
        </ScrollArea.Autosize>
        <Group justify="space-between">
          <Text size="xs" c="dimmed">
            {t('teams.selected', { count: ticked.size })}
          </Text>
          <Group gap="xs">
            <Button size="compact-xs" variant="default" onClick={onCancel}>
              {t('common.cancel')}
            </Button>
            <Button size="compact-xs" disabled={busy} onClick={() => onSave([...ticked])}>
              {t('teams.saveMembers')}
            </Button>
          </Group>
        </Group>
      </Stack>
    </Paper>
  )
}

/** The workspace's teams, shared by the panel and the team view it drives; a refusal is toasted once. */
export function useAgentTeams(nickname: string) {
  const t = useT('team')
  return useQuery({
    queryKey: serviceKey(nickname, 'team', 'teams'),
    queryFn: async () => {
      const list = await write<{ data?: AgentTeam[] }>(() => agentTeamsApi.list(nickname), t('teams.loadFailed'))
      if (list.ok) return Array.isArray(list.body.data) ? list.body.data : []
      toast.error(list.unreachable ? t('teams.loadFailed') : list.message)
      throw new Error(list.message)
    },
  })
}

// The left column of the insights screen's Teams tab: teams, their members and the team choice.
export function TeamsPanel({ nickname, selectedTeamId, onSelect }: TeamsPanelProps) {
  const t = useT('team')
  const client = useQueryClient()
  const [busy, setBusy] = useState(false)
  const [fresh, setFresh] = useState('')
  const [editing, setEditing] = useState<string | null>(null)
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null)
  const teamsQuery = useAgentTeams(nickname)
  const agentsQuery = useQuery({
    queryKey: serviceKey(nickname, 'team', 'agents', { page: 1, limit: 500 }),
    queryFn: async () => pageOf<AgentRecord>(await serviceData(() => agentsApi.list(nickname, { page: 1, limit: 500 }), '')).items,
  })
  const teams = teamsQuery.data ?? null
  const agents = agentsQuery.data ?? []
  const load = async () => {
    await client.invalidateQueries({ queryKey: keyPrefix(nickname, 'team') })
  }

  // The selection always names a listed team, the first one when it does not.
  useEffect(() => {
    if (!teams) return
    if (teams.length === 0) {
      if (selectedTeamId !== null) onSelect(null)
    } else if (!teams.some((x) => x.id === selectedTeamId)) onSelect(teams[0]?.id ?? null)
  }, [teams, selectedTeamId, onSelect])

  const change = async (call: () => Promise<Response>, fallback: string) => {
    setBusy(true)
    const done = await write<{ data?: AgentTeam }>(call, fallback)
    setBusy(false)
    if (!done.ok) toast.error(done.message || fallback)
    return done
  }
  const create = async () => {
    const name = fresh.trim()
    if (!name) return
    const done = await change(() => agentTeamsApi.create(nickname, { body: { name } }), t('teams.createFailed'))
    if (!done.ok) return
    setFresh('')
    await load()
    const id = done.body.data?.id
    if (id) {
      onSelect(id)
      setEditing(id)
    }
  }
  const rename = async (team: AgentTeam, name: string) => {
    const trimmed = name.trim()
    setRenaming(null)
    if (!trimmed || trimmed === team.name) return
    const done = await change(() => agentTeamsApi.rename(nickname, { team_id: team.id, body: { name: trimmed } }), t('teams.renameFailed'))
    if (done.ok) await load()
  }
  const remove = async (team: AgentTeam) => {
    const go = await confirm(t('teams.deleteQuestion', { name: team.name }), { confirmText: t('common.delete'), destructive: true })
    if (!go) return
    const done = await change(() => agentTeamsApi.delete(nickname, { team_id: team.id }), t('teams.deleteFailed'))
    if (!done.ok) return
    if (editing === team.id) setEditing(null)
    await load()
  }
  const saveMembers = async (team: AgentTeam, ids: string[]) => {
    const done = await change(() => agentTeamsApi.setMembers(nickname, { team_id: team.id, body: { agent_ids: ids } }), t('teams.membersFailed'))
    if (!done.ok) return
    setEditing(null)
    await load()
    toast.success(t('teams.updated', { name: team.name }))
  }

  const rows = useMemo(() => teams ?? [], [teams])
  return (
    <Stack gap="sm" className="teams-panel">
      <div>
        <Title order={4}>{t('teams.heading')}</Title>
        <Text size="sm" c="dimmed">
          {t('teams.intro')}
        </Text>
      </div>
      <Group gap="xs" wrap="nowrap">
        <TextInput
          size="xs"
          style={{ flex: 1 }}
          placeholder={t('teams.newPlaceholder')}
          aria-label={t('teams.newPlaceholder')}
          maxLength={MAX_NAME}
          value={fresh}
          onChange={(e) => setFresh(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void create()
          }}
        />
        <Button size="xs" disabled={busy || !fresh.trim()} onClick={() => void create()}>
          {t('teams.add')}
        </Button>
      </Group>
      {teams === null ? (
        <Text size="sm" c="dimmed">
          {t('teams.loading')}
        </Text>
      ) : null}
      {teams !== null && rows.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('teams.none')}
        </Text>
      ) : null}
      {rows.map((team) => (
        <Stack key={team.id} gap={4}>
          <Paper withBorder p="xs" bg={team.id === selectedTeamId ? 'var(--mantine-color-blue-light)' : undefined} data-team={team.id}>
            <Group justify="space-between" wrap="nowrap">
              {renaming?.id === team.id ? (
                <Group gap={4} wrap="nowrap" style={{ flex: 1 }}>
                  <TextInput
                    size="xs"
                    aria-label={t('teams.nameLabel')}
                    maxLength={MAX_NAME}
                    value={renaming.name}
                    onChange={(e) => setRenaming({ id: team.id, name: e.currentTarget.value })}
                  />
                  <Button size="compact-xs" disabled={busy} onClick={() => void rename(team, renaming.name)}>
                    {t('teams.save')}
                  </Button>
                  <Button size="compact-xs" variant="default" onClick={() => setRenaming(null)}>
                    {t('common.cancel')}
                  </Button>
                </Group>
              ) : (
                <UnstyledButton style={{ flex: 1, minWidth: 0 }} onClick={() => onSelect(team.id)} aria-pressed={team.id === selectedTeamId}>
                  <Text fw={600} size="sm" truncate>
                    <UserText>{team.name}</UserText>
                  </Text>
                  <Text size="xs" c="dimmed" truncate>
                    {team.member_count === 0 ? t('teams.noMembers') : team.members.map((m) => shownName(m)).join(', ')}
                  </Text>
                </UnstyledButton>
              )}
              <Group gap={2} wrap="nowrap">
                <Tooltip label={t('teams.membersHover')}>
                  <Button
                    size="compact-xs"
                    variant="subtle"
                    leftSection={<IconUsers size={14} />}
                    disabled={busy}
                    onClick={() => setEditing(editing === team.id ? null : team.id)}
                    aria-label={t('teams.membersHover')}
                  >
                    {team.member_count}
                  </Button>
                </Tooltip>
                <ActionIcon
                  variant="subtle"
                  size="sm"
                  aria-label={t('teams.rename')}
                  disabled={busy}
                  onClick={() => setRenaming({ id: team.id, name: team.name })}
                >
                  <IconPencil size={14} />
                </ActionIcon>
                <ActionIcon variant="subtle" color="red" size="sm" aria-label={t('common.delete')} disabled={busy} onClick={() => void remove(team)}>
                  <IconTrash size={14} />
                </ActionIcon>
              </Group>
            </Group>
          </Paper>
          {editing === team.id ? (
            <MemberEditor team={team} agents={agents} busy={busy} onCancel={() => setEditing(null)} onSave={(ids) => void saveMembers(team, ids)} />
          ) : null}
        </Stack>
      ))}
    </Stack>
  )
}
