import { Alert, Button, Group, Modal, NumberInput, Select, Stack, Text, TextInput, Title } from '@mantine/core'
import { IconPlus } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { confirm, DataTable, keyPrefix, PermissionGate, serviceData, serviceKey, UserText, useT, type Column } from '../../core'
import { ticketStatusApi } from '../api'
import { SYSTEM_STATUS_NAMES, type SystemStatus } from '../model/ticket'
import type { TicketStatusRecord } from '../model/ticket-admin'
import { CategoryPill } from './status-pill'
import { answerOf, dataOf, toast, useNickname } from './service-call'

const PAGE_LIMIT = 10
const CATEGORIES = [0, 1, 2, 3, 4] as const

interface StatusPage {
  items: TicketStatusRecord[]
  total: number
  pages: number
}

// A 404 means the workspace has no statuses yet.
async function loadStatuses(nick: string, page: number, fallback: string): Promise<StatusPage> {
  const res = await ticketStatusApi.list(nick, { page, limit: PAGE_LIMIT }).catch(() => null)
  if (res && res.status === 404) return { items: [], total: 0, pages: 1 }
  const body = await serviceData<{ data?: unknown; total?: number }>(() => (res ? Promise.resolve(res) : Promise.reject(new TypeError())), fallback)
  const data = (body.data as { data?: unknown })?.data ?? body.data
  const record = (data ?? {}) as { items?: TicketStatusRecord[]; pagination?: { total?: number; total_pages?: number; totalPages?: number } }
  const items = Array.isArray(data) ? (data as TicketStatusRecord[]) : (record.items ?? [])
  const total = record.pagination?.total ?? body.total ?? items.length
  const pages = record.pagination?.total_pages ?? record.pagination?.totalPages ?? Math.max(1, Math.ceil(total / PAGE_LIMIT))
  return { items, total, pages: Math.max(1, pages) }
}

export function categoryName(code: unknown): string {
  const n = Number(code)
  return SYSTEM_STATUS_NAMES[(Number.isInteger(n) && n >= 0 && n <= 4 ? n : 0) as SystemStatus]
}

interface Draft {
  id: string | null
  name: string
  order: string | number
  category: string | null
}

// Rendered with a key per edited status, so its fields start from the draft each time.
export function StatusDialog({
  draft,
  onClose,
  onSaved,
  pageItems,
}: {
  draft: Draft
  onClose: () => void
  onSaved: () => void
  pageItems: readonly TicketStatusRecord[]
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const [current, setForm] = useState<Draft>(draft)
  const [saving, setSaving] = useState(false)

  const save = async () => {
    const name = current.name.trim()
    const order = Number(current.order)
    if (!name) return toast.warning(t('wf.status.nameRequired'))
    if (!Number.isInteger(order) || order < 1) return toast.warning(t('wf.status.orderInvalid'))
    if (current.category === null) return toast.warning(t('wf.status.categoryRequired'))
    if (pageItems.some((s) => s.order_number === order && s.id !== current.id)) {
      const go = await confirm(t('wf.status.shiftQuestion'), { title: t('wf.status.shiftTitle'), confirmText: t('wf.status.shiftConfirm') })
      if (!go) return
    }
    setSaving(true)
    const body = { name, order_number: order, system_status: Number(current.category) }
    const answer = await answerOf(() =>
      current.id ? ticketStatusApi.update(nick, { status_id: current.id, body }) : ticketStatusApi.create(nick, { body }),
    )
    setSaving(false)
    if (!answer.ok) return toast.error(answer.message || t('wf.status.saveFailed'))
    onSaved()
  }

  return (
    <Modal opened onClose={onClose} title={current.id ? t('wf.status.editTitle') : t('wf.status.createTitle')}>
      <Stack>
        <Text size="sm" c="dimmed">
          {current.id ? t('wf.status.editHint') : t('wf.status.createHint')}
        </Text>
        <TextInput
          label={t('wf.status.name')}
          placeholder={t('wf.status.namePlaceholder')}
          value={current.name}
          maxLength={100}
          onChange={(e) => setForm({ ...current, name: e.currentTarget.value })}
        />
        <NumberInput
          label={t('wf.status.order')}
          placeholder={t('wf.status.orderPlaceholder')}
          min={1}
          allowDecimal
          value={current.order}
          onChange={(v) => setForm({ ...current, order: v })}
        />
        <Select
          label={t('wf.status.category')}
          placeholder={t('wf.status.categoryPlaceholder')}
          data={CATEGORIES.map((c) => ({ value: String(c), label: t(`wf.category.${c}`) }))}
          value={current.category}
          onChange={(v) => setForm({ ...current, category: v })}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('wf.cancel')}
          </Button>
          <Button loading={saving} onClick={() => void save()}>
            {t('wf.saveChanges')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

function StatusList() {
  const t = useT('tickets')
  const nick = useNickname()
  const client = useQueryClient()
  const [page, setPage] = useState(1)
  const [search, setSearch] = useState('')
  const [draft, setDraft] = useState<Draft | null>(null)
  const query = useQuery({
    queryKey: serviceKey(nick, 'tickets', 'status-admin', { page }),
    queryFn: () => loadStatuses(nick, page, t('wf.status.loadFailed')),
  })
  const reload = () => void client.invalidateQueries({ queryKey: keyPrefix(nick, 'tickets') })
  const items = query.data?.items
  const pages = query.data?.pages ?? 1

  const edit = async (id: string) => {
    const answer = await answerOf(() => ticketStatusApi.get(nick, { status_id: id }))
    const s = dataOf<TicketStatusRecord>(answer)
    if (!answer.ok || !s) return toast.error(answer.message || t('wf.status.loadOneFailed'))
    setDraft({ id: s.id, name: s.name, order: s.order_number, category: String(s.system_status ?? '0') })
  }
  const remove = async (id: string) => {
    const go = await confirm(t('wf.status.deleteQuestion'), { confirmText: t('wf.delete'), destructive: true })
    if (!go) return
    const answer = await answerOf(() => ticketStatusApi.delete(nick, { status_id: id }))
    if (!answer.ok) return toast.error(answer.message || t('wf.deleteFailed'))
    reload()
  }

  const columns: Column<TicketStatusRecord>[] = [
    { key: 'name', header: t('wf.status.name'), cell: (s) => <UserText>{s.name}</UserText>, title: (s) => s.name },
    { key: 'order', header: t('wf.status.orderShort'), cell: (s) => s.order_number, width: '6rem' },
    {
      key: 'category',
      header: t('wf.status.category'),
      cell: (s) => <CategoryPill name={s.status_name ?? categoryName(s.system_status)} label={t(`wf.category.${Number(s.system_status) || 0}`)} />,
      width: '12rem',
      hideBelow: 'sm',
    },
    {
      key: 'actions',
      header: t('wf.actions'),
      width: '11rem',
      cell: (s) => (
        <Group gap="xs" wrap="nowrap">
          <Button size="compact-sm" variant="light" onClick={() => void edit(s.id)}>
            {t('wf.edit')}
          </Button>
          <Button size="compact-sm" variant="light" color="red" onClick={() => void remove(s.id)}>
            {t('wf.delete')}
          </Button>
        </Group>
      ),
    },
  ]

  const empty = !query.isLoading && !query.error && items?.length === 0
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={2}>{t('wf.status.listTitle')}</Title>
        <Button leftSection={<IconPlus size={16} />} onClick={() => setDraft({ id: null, name: '', order: 1, category: null })}>
          {t('wf.status.create')}
        </Button>
      </Group>
      <Group>
        <TextInput
          placeholder={t('wf.status.search')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              setPage(1)
              void query.refetch()
            }
          }}
        />
        <Text size="sm" c="dimmed">
          {t('wf.totalCount', { count: query.data?.total ?? 0 })}
        </Text>
      </Group>
      {query.error ? (
        <Alert color="red" role="alert">
          {query.error.message || t('wf.networkError')}
        </Alert>
      ) : empty ? (
        <Stack align="center" py="xl" gap="xs">
          <Title order={4}>{t('wf.status.emptyTitle')}</Title>
          <Text c="dimmed">{t('wf.status.emptyText')}</Text>
          <Button onClick={() => setDraft({ id: null, name: '', order: 1, category: null })}>{t('wf.status.createLong')}</Button>
        </Stack>
      ) : (
        <DataTable
          label={t('wf.status.listTitle')}
          columns={columns}
          rows={items}
          rowKey={(s) => s.id}
          loading={query.isLoading}
          emptyText={t('wf.status.emptyTitle')}
          skeletonRows={5}
        />
      )}
      <Group justify="space-between">
        <Text size="sm">{t('wf.pageOf', { page, pages })}</Text>
        <Group gap="xs">
          <Button size="compact-sm" variant="default" disabled={page <= 1} onClick={() => setPage(page - 1)}>
            {t('wf.prev')}
          </Button>
          <Button size="compact-sm" variant="default" disabled={page >= pages} onClick={() => setPage(page + 1)}>
            {t('wf.next')}
          </Button>
        </Group>
      </Group>
      {draft ? (
        <StatusDialog
          key={draft.id ?? 'new'}
          draft={draft}
          pageItems={items ?? []}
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

export function StatusListScreen() {
  return (
    <PermissionGate resource="ticket_status" action="read">
      <StatusList />
    </PermissionGate>
  )
}
