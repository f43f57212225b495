import { Avatar, Button, Group, Menu, Pagination, Stack, Text, TextInput, Title } from '@mantine/core'
import { useNetwork } from '@mantine/hooks'
import { IconDots, IconPlus, IconSearch } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useEffect, useState } from 'react'
import { Link, useNavigate, useParams, useSearchParams } from 'react-router'
import {
  confirm,
  DataTable,
  formatDateTime,
  keyPrefix,
  notificationCentre,
  PermissionGate,
  serviceData,
  serviceKey,
  UserText,
  useT,
  type Column,
} from '../../core'
import { contactsApi, erpSyncApi } from '../api'
import type { ContactRecord, ContactType } from '../model/contact'
import { avatarColour, initials, listName, organizationColour, pageCount } from '../model/directory-rules'

const PAGE_SIZE = 10
export const AREA = 'directory'

interface Page {
  items: ContactRecord[]
  pagination?: { total?: number; totalPages?: number; total_pages?: number }
}

export function RecordAvatar({ record, kind }: { record: Partial<ContactRecord>; kind: ContactType }) {
  const name = listName({ name: record.name ?? '', company_name: record.company_name ?? '', display_name: record.display_name ?? '' })
  const [failed, setFailed] = useState(false)
  if (kind === 1 && record.logo_url && !failed) return <Avatar src={record.logo_url} radius="sm" onError={() => setFailed(true)} alt="" />
  const shown = name === '—' ? '' : name
  return (
    // The name is written beside it; the letters only repeat it.
    <Avatar color={kind === 1 ? organizationColour(shown) : avatarColour(shown)} radius={kind === 1 ? 'sm' : 'xl'} aria-hidden="true">
      {kind === 1 ? (shown[0] ?? '?').toUpperCase() : initials(shown)}
    </Avatar>
  )
}

function useDirectoryPage(nickname: string, kind: ContactType, page: number, q: string) {
  const t = useT('directory')
  return useQuery({
    queryKey: serviceKey(nickname, AREA, 'list', { kind, page, q }),
    queryFn: async () => {
      const args = { types: [kind], page, limit: PAGE_SIZE, q }
      const call = q.trim() ? () => contactsApi.search(nickname, args) : () => contactsApi.filter(nickname, args)
      try {
        return (await serviceData<{ data: Page }>(call, t(kind === 1 ? 'list.orgFailed' : 'list.failed'))).data
      } catch (err) {
        if ((err as { status?: number }).status === 404) return { items: [], pagination: { total: 0 } }
        throw err
      }
    },
  })
}

function ListBody({ kind }: { kind: ContactType }) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const navigate = useNavigate()
  const client = useQueryClient()
  const online = useNetwork().online
  const [params, setParams] = useSearchParams()
  const page = Math.max(1, Number(params.get('page') ?? '1') || 1)
  const q = params.get('q') ?? ''
  const [typed, setTyped] = useState(q)
  const list = useDirectoryPage(nickname, kind, page, q)
  const base = kind === 1 ? 'organizations' : 'contacts'

  const go = (nextPage: number, nextQ: string) => {
    const next = new URLSearchParams()
    next.set('page', String(nextPage))
    if (nextQ.trim()) next.set('q', nextQ)
    setParams(next, { replace: true })
  }
  useEffect(() => {
    if (typed === q) return
    const timer = setTimeout(() => go(1, typed), kind === 1 ? 0 : 350)
    return () => clearTimeout(timer)
  })

  const from = encodeURIComponent(`/${nickname}/${base}?${params.toString()}`)
  const open = (r: ContactRecord) => navigate(`/${nickname}/${base}/view?id=${r.id}&from=${from}`)
  const remove = async (r: ContactRecord) => {
    if (!(await confirm(t('list.deleteConfirm'), { confirmText: t('action.delete'), destructive: true }))) return
    try {
      const res = await contactsApi.delete(nickname, { contact_id: r.id })
      const body = (await res.json().catch(() => ({}))) as { message?: string }
      if (!res.ok) notificationCentre.shortToast(body.message || t('list.deleteFailed'), 'error')
    } catch {
      notificationCentre.shortToast(t('list.deleteFailed'), 'error')
    }
    await client.invalidateQueries({ queryKey: keyPrefix(nickname, AREA) })
  }
  const sync = async (call: typeof erpSyncApi.syncContacts) => {
    try {
      await call(nickname, {})
    } catch {
      // The list shows what the import did.
    }
    go(1, '')
    setTyped('')
    await client.invalidateQueries({ queryKey: keyPrefix(nickname, AREA) })
  }

  const dash = (v: string | undefined) => (v && v.trim() ? <UserText>{v}</UserText> : '—')
  const columns: Column<ContactRecord>[] = [
    {
      key: 'name',
      header: kind === 1 ? t('list.companyName') : t('list.name'),
      cell: (r) => (
        <Group gap="xs" wrap="nowrap">
          <RecordAvatar record={r} kind={kind} />
          <Link to={`/${nickname}/${base}/view?id=${r.id}&from=${from}`} onClick={(e) => e.stopPropagation()}>
            <UserText>{listName(r)}</UserText>
          </Link>
        </Group>
      ),
    },
    ...(kind === 0
      ? [
          { key: 'company', header: t('list.company'), cell: (r: ContactRecord) => dash(r.company_name), hideBelow: 'md' as const },
          { key: 'display', header: t('list.displayName'), cell: (r: ContactRecord) => dash(r.display_name), hideBelow: 'lg' as const },
        ]
      : []),
    { key: 'code', header: t('list.code'), cell: (r) => dash(r.code), width: '9rem' },
    ...(kind === 0
      ? [
          { key: 'by', header: t('list.createdBy'), cell: (r: ContactRecord) => dash(r.created_by), hideBelow: 'lg' as const },
          {
            key: 'at',
            header: t('list.createdAt'),
            cell: (r: ContactRecord) => (r.created_at ? formatDateTime(new Date(r.created_at)) : '—'),
            hideBelow: 'md' as const,
          },
        ]
      : []),
    {
      key: 'actions',
      header: t('list.actions'),
      width: '10rem',
      cell: (r) => (
        <Group gap={4} wrap="nowrap" onClick={(e) => e.stopPropagation()}>
          <Button size="compact-sm" variant="subtle" onClick={() => navigate(`/${nickname}/${base}/${r.id}`)}>
            {t('action.edit')}
          </Button>
          <Button size="compact-sm" variant="subtle" color="red" onClick={() => void remove(r)}>
            {t('action.delete')}
          </Button>
        </Group>
      ),
    },
  ]
  const total = list.data?.pagination?.total ?? 0
  const pages = pageCount(list.data?.pagination, PAGE_SIZE)
  const empty = list.data && list.data.items.length === 0 && !q
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={2}>{t(kind === 1 ? 'list.orgTitle' : 'list.title')}</Title>
        <Group>
          <Text c="dimmed">{t(kind === 1 ? 'list.orgTotal' : 'list.total', { count: total })}</Text>
          {kind === 1 && nickname.toLowerCase() === 'quelt' && online ? (
            <Menu>
              <Menu.Target>
                <Button variant="default" leftSection={<IconDots size={16} />}>
                  {t('list.sync')}
                </Button>
              </Menu.Target>
              <Menu.Dropdown>
                <Menu.Item onClick={() => void sync(erpSyncApi.syncContacts)}>{t('list.syncErp')}</Menu.Item>
                <Menu.Item onClick={() => void sync(erpSyncApi.syncQxContacts)}>{t('list.syncBooks')}</Menu.Item>
              </Menu.Dropdown>
            </Menu>
          ) : null}
          <Button leftSection={<IconPlus size={16} />} onClick={() => navigate(`/${nickname}/${base}/new`)}>
            {t('action.create')}
          </Button>
        </Group>
      </Group>
      <TextInput
        leftSection={<IconSearch size={16} />}
        placeholder={t(kind === 1 ? 'list.orgSearch' : 'list.search')}
        aria-label={t(kind === 1 ? 'list.orgSearch' : 'list.search')}
        value={typed}
        onChange={(e) => setTyped(e.currentTarget.value)}
        onKeyDown={(e) => e.key === 'Enter' && go(1, typed)}
      />
      {empty ? (
        <Stack align="center" py="xl">
          <Title order={3}>{t(kind === 1 ? 'list.orgEmptyTitle' : 'list.emptyTitle')}</Title>
          <Text c="dimmed">{t(kind === 1 ? 'list.orgEmptyText' : 'list.emptyText')}</Text>
          <Button onClick={() => navigate(`/${nickname}/${base}/new`)}>{t(kind === 1 ? 'list.orgEmptyCreate' : 'list.emptyCreate')}</Button>
        </Stack>
      ) : (
        <DataTable
          label={t(kind === 1 ? 'list.orgTitle' : 'list.title')}
          columns={columns}
          rows={list.data?.items}
          rowKey={(r) => r.id}
          onRowClick={open}
          loading={list.isLoading}
          error={list.error ? (list.error as Error).message : null}
          onRetry={() => void list.refetch()}
          emptyText={t('list.noMatch')}
          skeletonRows={kind === 1 ? 6 : 5}
        />
      )}
      <Group justify="space-between">
        <Text size="sm">{t('list.pageOf', { page, pages })}</Text>
        <Pagination total={pages} value={page} onChange={(p) => go(p, q)} size="sm" />
      </Group>
    </Stack>
  )
}

export function ContactListPage() {
  return (
    <PermissionGate resource="contact">
      <ListBody kind={0} />
    </PermissionGate>
  )
}

export function OrganizationListPage() {
  return (
    <PermissionGate resource="contact">
      <ListBody kind={1} />
    </PermissionGate>
  )
}
