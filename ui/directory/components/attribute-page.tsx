import { Button, Group, Modal, Pagination, Select, Stack, Text, Textarea, TextInput, Title } from '@mantine/core'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { useParams } from 'react-router'
import {
  confirm,
  DataTable,
  formatDateTime,
  notificationCentre,
  PermissionGate,
  serviceData,
  serviceKey,
  UserText,
  useT,
  type Column,
} from '../../core'
import { attributesApi } from '../api'
import type { AttributeType, AttributeWrite } from '../model/custom-fields'
import { pageCount } from '../model/directory-rules'
import { AREA } from './directory-list-page'

export const ATTRIBUTE_TYPES = ['Email', 'Phone Number', 'Address', 'Tag', 'Unit', 'Payment Terms'] as const

interface Attribute {
  id: string
  name: string
  description: string
  attribute_type: string
  entry_type: string
  entry_status: string
  created_by?: string
  created_at?: string
}

/** The loaded page narrowed by the search: name, description, type, entry type and status joined. */
export function searchAttributes(items: Attribute[], text: string): Attribute[] {
  const q = text.trim().toLowerCase()
  if (!q) return items
  return items.filter((a) => [a.name, a.description, a.attribute_type, a.entry_type, a.entry_status].join(' ').toLowerCase().includes(q))
}

interface Draft {
  id?: string
  name: string
  description: string
  attribute_type: number
  entry_type: number
  entry_status: number
}

function AttributeBody() {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const client = useQueryClient()
  const [type, setType] = useState('all')
  const [page, setPage] = useState(1)
  const [search, setSearch] = useState('')
  const [draft, setDraft] = useState<Draft | null>(null)
  const types = type === 'all' ? [0, 1, 2, 3, 4, 5] : [Number(type)]
  const list = useQuery({
    queryKey: serviceKey(nickname, AREA, 'attributes', { type, page }),
    queryFn: async () => {
      try {
        return (
          await serviceData<{ data: { items: Attribute[]; pagination: { total: number; totalPages?: number } } }>(
            () => attributesApi.list(nickname, { types, page, limit: 10 }),
            t('attr.failed'),
          )
        ).data
      } catch (err) {
        if ((err as { status?: number }).status === 404) return { items: [], pagination: { total: 0 } }
        throw err
      }
    },
  })
  const reload = () => client.invalidateQueries({ queryKey: serviceKey(nickname, AREA, 'attributes', { type, page }) })
  const save = async () => {
    if (!draft) return
    if (!draft.name.trim()) return notificationCentre.shortToast(t('attr.nameRequired'), 'warning')
    const body: AttributeWrite = {
      name: draft.name.trim(),
      description: draft.description.trim(),
      attribute_type: draft.attribute_type as AttributeType,
      entry_type: draft.entry_type,
      entry_status: draft.entry_status,
    } as AttributeWrite
    const res = draft.id
      ? await attributesApi.update(nickname, { id: draft.id, attribute_type: draft.attribute_type, body })
      : await attributesApi.create(nickname, { body })
    const answer = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string }
    if (!res.ok || answer.success === false) return notificationCentre.shortToast(answer.message || t('attr.saveFailed'), 'error')
    setDraft(null)
    setPage(1)
    await client.invalidateQueries({ queryKey: serviceKey(nickname, AREA, 'attributes', { type, page: 1 }) })
  }
  const remove = async (a: Attribute) => {
    if (!(await confirm(t('attr.deleteConfirm'), { confirmText: t('action.delete'), destructive: true }))) return
    const res = await attributesApi.delete(nickname, { id: a.id, attribute_type: ATTRIBUTE_TYPES.indexOf(a.attribute_type as never) })
    const answer = (await res.json().catch(() => ({}))) as { message?: string }
    if (!res.ok) notificationCentre.shortToast(answer.message || t('list.deleteFailed'), 'error')
    await reload()
  }
  const dash = (v?: string) => (v ? v : '-')
  const columns: Column<Attribute>[] = [
    { key: 'name', header: t('attr.name'), cell: (a) => <UserText>{a.name}</UserText> },
    { key: 'type', header: t('attr.type'), cell: (a) => t(`attr.type.${ATTRIBUTE_TYPES.indexOf(a.attribute_type as never)}`) },
    { key: 'entry', header: t('attr.entryType'), cell: (a) => t(a.entry_type === 'Default' ? 'attr.default' : 'attr.custom'), hideBelow: 'md' },
    { key: 'status', header: t('attr.status'), cell: (a) => t(a.entry_status === 'Inactive' ? 'page.inactive' : 'page.active') },
    { key: 'by', header: t('list.createdBy'), cell: (a) => dash(a.created_by), hideBelow: 'lg' },
    { key: 'at', header: t('attr.created'), cell: (a) => (a.created_at ? formatDateTime(new Date(a.created_at)) : '-'), hideBelow: 'lg' },
    {
      key: 'actions',
      header: t('list.actions'),
      width: '10rem',
      cell: (a) => (
        <Group gap={4}>
          <Button
            size="compact-sm"
            variant="subtle"
            onClick={() =>
              setDraft({
                id: a.id,
                name: a.name,
                description: a.description,
                attribute_type: Math.max(0, ATTRIBUTE_TYPES.indexOf(a.attribute_type as never)),
                entry_type: a.entry_type === 'Default' ? 0 : 1,
                entry_status: a.entry_status === 'Inactive' ? 1 : 0,
              })
            }
          >
            {t('action.edit')}
          </Button>
          <Button size="compact-sm" variant="subtle" color="red" onClick={() => void remove(a)}>
            {t('action.delete')}
          </Button>
        </Group>
      ),
    },
  ]
  const typeChoices = ATTRIBUTE_TYPES.map((_, i) => ({ value: String(i), label: t(`attr.type.${i}`) }))
  return (
    <Stack p="md">
      <Title order={2}>{t('attr.title')}</Title>
      <Group>
        <TextInput
          placeholder={t('attr.search')}
          aria-label={t('attr.search')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
          onKeyDown={(e) => e.key === 'Enter' && setPage(1)}
        />
        <Select
          aria-label={t('attr.type')}
          placeholder={t('fields.selectType')}
          data={[{ value: 'all', label: t('attr.all') }, ...typeChoices]}
          value={type}
          onChange={(v) => {
            setType(v ?? 'all')
            setPage(1)
          }}
        />
        <Text>{t('list.total', { count: list.data?.pagination.total ?? 0 })}</Text>
        <Button
          onClick={() => setDraft({ name: '', description: '', attribute_type: type === 'all' ? 3 : Number(type), entry_type: 1, entry_status: 0 })}
        >
          {t('action.create')}
        </Button>
      </Group>
      <DataTable
        label={t('attr.title')}
        columns={columns}
        rows={list.data ? searchAttributes(list.data.items, search) : undefined}
        rowKey={(a) => a.id}
        loading={list.isLoading}
        error={list.error ? (list.error as Error).message : null}
        onRetry={() => void list.refetch()}
        emptyText={t('attr.empty')}
      />
      <Group justify="space-between">
        <Text size="sm">{t('attr.pageOf', { page, pages: pageCount(list.data?.pagination, 10) })}</Text>
        <Pagination total={pageCount(list.data?.pagination, 10)} value={page} onChange={setPage} size="sm" />
      </Group>
      <Modal opened={draft !== null} onClose={() => setDraft(null)} title={t(draft?.id ? 'attr.editTitle' : 'attr.createTitle')}>
        {draft ? (
          <Stack>
            <Text size="sm" c="dimmed">
              {t('attr.dialogText')}
            </Text>
            <TextInput
              label={t('attr.name')}
              placeholder={t('attr.namePlaceholder')}
              value={draft.name}
              onChange={(e) => setDraft({ ...draft, name: e.currentTarget.value })}
              data-autofocus
            />
            <Select
              label={t('attr.type')}
              data={typeChoices}
              value={String(draft.attribute_type)}
              onChange={(v) => setDraft({ ...draft, attribute_type: Number(v ?? 3) })}
            />
            <Select
              label={t('attr.entryType')}
              placeholder={t('attr.selectEntryType')}
              data={[
                { value: '0', label: t('attr.default') },
                { value: '1', label: t('attr.custom') },
              ]}
              value={String(draft.entry_type)}
              onChange={(v) => setDraft({ ...draft, entry_type: Number(v ?? 1) })}
            />
            <Select
              label={t('attr.status')}
              placeholder={t('attr.selectStatus')}
              data={[
                { value: '0', label: t('page.active') },
                { value: '1', label: t('page.inactive') },
              ]}
              value={String(draft.entry_status)}
              onChange={(v) => setDraft({ ...draft, entry_status: Number(v ?? 0) })}
            />
            <Textarea
              label={t('page.description')}
              placeholder={t('page.description')}
              value={draft.description}
              onChange={(e) => setDraft({ ...draft, description: e.currentTarget.value })}
            />
            <Group justify="flex-end">
              <Button variant="default" onClick={() => setDraft(null)}>
                {t('action.cancel')}
              </Button>
              <Button onClick={() => void save()}>{t('page.save')}</Button>
            </Group>
          </Stack>
        ) : null}
      </Modal>
    </Stack>
  )
}

export function AttributePage() {
  return (
    <PermissionGate resource="organization" settings>
      <AttributeBody />
    </PermissionGate>
  )
}
