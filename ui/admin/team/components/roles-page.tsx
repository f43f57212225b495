import { Anchor, Avatar, Button, Group, Stack, Text, TextInput, Title } from '@mantine/core'
import { IconPlus } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { useNavigate, useSearchParams } from 'react-router'
import { confirm, DataTable, keyPrefix, PermissionGate, serviceData, serviceKey, UserText, useT, type Column } from '../../../core'
import { rolesApi } from '../../api/team-api'
import type { RoleRecord } from '../../model/team'
import { initialOf, pageOf, paletteColour, toast, useNickname, write } from '../service'

const PAGE_SIZE = 10

function RolesList() {
  const t = useT('team')
  const nick = useNickname()
  const navigate = useNavigate()
  const client = useQueryClient()
  const [params] = useSearchParams()
  const [page, setPage] = useState(() => Math.max(1, Number.parseInt(params.get('page') ?? '1', 10) || 1))
  const [search, setSearch] = useState(params.get('q') ?? '')
  // The list call has no search key: the typed text narrows the loaded page.
  const [applied, setApplied] = useState(search)
  const roles = useQuery({
    queryKey: serviceKey(nick, 'team', 'roles', { page, limit: PAGE_SIZE }),
    queryFn: async () => pageOf<RoleRecord>(await serviceData(() => rolesApi.list(nick, { page, limit: PAGE_SIZE }), t('common.failed'))),
  })
  const remove = async (role: RoleRecord) => {
    const go = await confirm(t('roles.deleteQuestion'), { confirmText: t('common.delete'), destructive: true })
    if (!go) return
    const done = await write(() => rolesApi.delete(nick, { role_id: role.id }), t('common.deleteFailed'))
    if (!done.ok) return toast.error(done.message)
    void client.invalidateQueries({ queryKey: keyPrefix(nick, 'team') })
  }
  const needle = applied.trim().toLowerCase()
  const rows = roles.data?.items.filter((r) => !needle || r.name.toLowerCase().includes(needle))
  const columns: Column<RoleRecord>[] = [
    {
      key: 'name',
      header: t('roles.name'),
      title: (r) => r.name,
      cell: (r) => (
        <Group gap="sm" wrap="nowrap">
          <Avatar size={28} radius="xl" color={paletteColour(r.name)}>
            {initialOf(r.name)}
          </Avatar>
          <UserText>{r.name}</UserText>
        </Group>
      ),
    },
    {
      key: 'description',
      header: t('roles.description'),
      hideBelow: 'sm',
      cell: (r) => (r.description ? <UserText>{r.description}</UserText> : '—'),
    },
    {
      key: 'actions',
      header: t('common.actions'),
      width: '11rem',
      cell: (r) => (
        <Group gap="xs" wrap="nowrap">
          <Button size="compact-sm" variant="light" onClick={() => void navigate(`/${nick}/roles/${r.id}`)}>
            {t('common.edit')}
          </Button>
          <Button size="compact-sm" variant="light" color="red" onClick={() => void remove(r)}>
            {t('common.delete')}
          </Button>
        </Group>
      ),
    },
  ]
  const pages = roles.data?.pages ?? 1
  const empty = !roles.isLoading && !roles.error && roles.data?.items.length === 0
  const create = () => void navigate(`/${nick}/roles/new`)
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={2}>{t('page.roles')}</Title>
        <Button leftSection={<IconPlus size={16} />} onClick={create}>
          {t('roles.create')}
        </Button>
      </Group>
      <Group>
        <TextInput
          placeholder={t('roles.search')}
          aria-label={t('roles.search')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return
            setPage(1)
            setApplied(search)
            void roles.refetch()
          }}
        />
        <Text size="sm" c="dimmed">
          {t('common.total', { total: roles.data?.total ?? 0 })}
        </Text>
      </Group>
      {empty ? (
        <Stack align="center" py="xl" gap="xs">
          <Title order={4}>{t('roles.emptyTitle')}</Title>
          <Text c="dimmed">{t('roles.emptyText')}</Text>
          <Button onClick={create}>{t('roles.create')}</Button>
          <Anchor href="/docs">{t('common.learnMore')}</Anchor>
        </Stack>
      ) : (
        <DataTable
          label={t('page.roles')}
          columns={columns}
          rows={rows}
          rowKey={(r) => r.id}
          loading={roles.isLoading}
          error={roles.error ? roles.error.message || t('common.failed') : null}
          emptyText={t('roles.emptyTitle')}
          skeletonRows={4}
        />
      )}
      <Group justify="space-between">
        <Text size="sm">{t('common.pageOf', { page, pages })}</Text>
        <Group gap="xs">
          <Button size="compact-sm" variant="default" disabled={page <= 1} onClick={() => setPage(page - 1)}>
            {t('common.prev')}
          </Button>
          <Button size="compact-sm" variant="default" disabled={page >= pages} onClick={() => setPage(page + 1)}>
            {t('common.next')}
          </Button>
        </Group>
      </Group>
    </Stack>
  )
}

export function RolesPage() {
  return (
    <PermissionGate resource="role" action="read">
      <RolesList />
    </PermissionGate>
  )
}
