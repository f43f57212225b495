import { Badge, Button, Card, CloseButton, Group, Modal, Select, SimpleGrid, Stack, Tabs, Text, Textarea, TextInput, Title } from '@mantine/core'
import { useDebouncedValue } from '@mantine/hooks'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { Link, useNavigate, useParams, useSearchParams } from 'react-router'
import { confirm, DataTable, formatDateTime, keyPrefix, serviceData, serviceKey, UserText, useT, workspaceRecord, type Column } from '../../core'
import { ticketsApi, ticketStatusApi } from '../../tickets'
import { associatedContactsApi, contactsApi } from '../api'
import type { AssociatedContact, ContactOverview, ContactRecord, ContactType } from '../model/contact'
import {
  filterTickets,
  hasFilters,
  initials,
  NO_FILTERS,
  priorityName,
  PRIORITY_NAMES,
  type PageTicket,
  type TicketFilters,
} from '../model/directory-rules'
import { AREA, RecordAvatar } from './directory-list-page'

interface Picked {
  id: string
  code?: string
  display_name?: string
  name?: string
}

const pickedLabel = (c: Picked) => `${c.code ?? ''} - ${c.display_name || c.name || ''}`

// Records of a kind for a picker: the first ten, or those matching the typed text.
function usePicker(nickname: string, kind: ContactType, text: string, except?: string) {
  return useQuery({
    queryKey: serviceKey(nickname, AREA, 'picker', { kind, text }),
    queryFn: async () => {
      const args = { types: [kind], page: 1, limit: 10, q: text }
      const call = text.trim() ? () => contactsApi.search(nickname, args) : () => contactsApi.filter(nickname, args)
      return (await serviceData<{ data: { items: Picked[] } }>(call, '')).data.items
    },
    select: (items) => items.filter((c) => c.id !== except),
  })
}

function Picker({
  kind,
  value,
  onChange,
  label,
  except,
}: {
  kind: ContactType
  value: string
  onChange: (v: string) => void
  label: string
  except?: string
}) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const [text, setText] = useState('')
  const [debounced] = useDebouncedValue(text, 300)
  const found = usePicker(nickname, kind, debounced, except)
  return (
    <Select
      label={label}
      placeholder={t(kind === 1 ? 'page.selectOrg' : 'page.selectContact')}
      searchable
      searchValue={text}
      onSearchChange={setText}
      filter={({ options }) => options}
      data={(found.data ?? []).map((c) => ({ value: c.id, label: pickedLabel(c) }))}
      value={value || null}
      onChange={(v) => onChange(v ?? '')}
      nothingFoundMessage={t('page.nothingFound')}
    />
  )
}

function NewTicketDialog({
  kind,
  record,
  opened,
  onClose,
  onSaved,
  openStatus,
}: {
  kind: ContactType
  record: string
  opened: boolean
  onClose: () => void
  onSaved: () => void
  openStatus?: string
}) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const [form, setForm] = useState({ ticket_number: '', title: '', description: '', priority: '', other: '' })
  const [saving, setSaving] = useState(false)
  const save = async () => {
    setSaving(true)
    try {
      const common = {
        ticket_number: form.ticket_number,
        title: form.title,
        description: form.description,
        priority: Number(form.priority || 0),
        ...(openStatus ? { ticket_status_id: openStatus } : {}),
      }
      const res =
        kind === 0
          ? await ticketsApi.createFromContact(nickname, {
              contact_id: record,
              body: { ...common, ...(form.other ? { customer_id: form.other } : {}) } as never,
            })
          : await ticketsApi.create(nickname, {
              body: { ...common, customer_id: record, ...(form.other ? { contact_id: form.other } : {}) } as never,
            })
      const body = (await res.json().catch(() => ({}))) as { success?: boolean }
      if (res.ok && body.success !== false) {
        setForm({ ticket_number: '', title: '', description: '', priority: '', other: '' })
        onSaved()
      }
    } finally {
      setSaving(false)
    }
  }
  const set = (key: keyof typeof form) => (e: { currentTarget: { value: string } }) => {
    const v = e.currentTarget.value
    setForm((f) => ({ ...f, [key]: v }))
  }
  return (
    <Modal opened={opened} onClose={onClose} title={t('page.newTicketTitle')}>
      <Stack>
        <TextInput label={t('page.ticketNumber')} placeholder="TKT-001" value={form.ticket_number} onChange={set('ticket_number')} />
        <TextInput
          label={t('page.ticketTitle')}
          placeholder={t('page.ticketTitlePlaceholder')}
          value={form.title}
          onChange={set('title')}
          data-autofocus
        />
        <Textarea
          label={t('page.description')}
          placeholder={t('page.descriptionPlaceholder')}
          value={form.description}
          onChange={set('description')}
        />
        <Select
          label={t('page.priority')}
          placeholder={t('page.selectPriority')}
          data={PRIORITY_NAMES.map((p, i) => ({ value: String(i), label: t(`priority.${p}`) }))}
          value={form.priority || null}
          onChange={(v) => setForm((f) => ({ ...f, priority: v ?? '' }))}
        />
        <Picker
          kind={kind === 0 ? 1 : 0}
          value={form.other}
          onChange={(v) => setForm((f) => ({ ...f, other: v }))}
          label={t(kind === 0 ? 'page.organization' : 'page.contact')}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('action.cancel')}
          </Button>
          <Button onClick={() => void save()} loading={saving}>
            {t('page.saveTicket')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

function TicketsTab({ kind, id, tickets, statuses }: { kind: ContactType; id: string; tickets: PageTicket[]; statuses: string[] }) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const navigate = useNavigate()
  const [filters, setFilters] = useState<TicketFilters>(NO_FILTERS)
  const [search] = useDebouncedValue(filters.search, 300)
  const shown = filterTickets(tickets, { ...filters, search })
  const here = `${window.location.pathname}${window.location.search}`
  const open = (tk: PageTicket) =>
    navigate(
      `/${nickname}/tickets/${tk.id}?from=${encodeURIComponent(here)}&title=${encodeURIComponent(tk.title)}&number=${tk.ticket_number}&status=${encodeURIComponent(tk.ticket_status_name || 'Open')}`,
    )
  const columns: Column<PageTicket>[] = [
    { key: 'title', header: t('page.ticket'), cell: (tk) => <UserText>{tk.title}</UserText> },
    { key: 'id', header: t('page.id'), cell: (tk) => tk.ticket_number, width: '8rem' },
    { key: 'status', header: t('page.status'), cell: (tk) => tk.ticket_status_name || 'Open', width: '9rem' },
    { key: 'priority', header: t('page.priority'), cell: (tk) => t(`priority.${priorityName(tk.priority)}`), width: '7rem' },
    { key: 'created', header: t('page.created'), cell: (tk) => (tk.created_at ? formatDateTime(new Date(tk.created_at)) : '—'), hideBelow: 'md' },
  ]
  return (
    <Stack>
      <Group>
        <TextInput
          placeholder={t('page.searchTickets')}
          aria-label={t('page.searchTickets')}
          value={filters.search}
          onChange={(e) => setFilters({ ...filters, search: e.currentTarget.value })}
        />
        <Select
          aria-label={t('page.allStatuses')}
          data={[{ value: '', label: t('page.allStatuses') }, ...statuses.map((s) => ({ value: s, label: s }))]}
          value={filters.status}
          onChange={(v) => setFilters({ ...filters, status: v ?? '' })}
        />
        <Select
          aria-label={t('page.allPriorities')}
          data={[{ value: '', label: t('page.allPriorities') }, ...PRIORITY_NAMES.map((p) => ({ value: p, label: t(`priority.${p}`) }))]}
          value={filters.priority}
          onChange={(v) => setFilters({ ...filters, priority: v ?? '' })}
        />
        {filters.status ? (
          <Badge rightSection={<CloseButton size="xs" onClick={() => setFilters({ ...filters, status: '' })} aria-label={t('action.remove')} />}>
            {filters.status}
          </Badge>
        ) : null}
        {filters.priority ? (
          <Badge rightSection={<CloseButton size="xs" onClick={() => setFilters({ ...filters, priority: '' })} aria-label={t('action.remove')} />}>
            {t(`priority.${filters.priority}`)}
          </Badge>
        ) : null}
        {hasFilters(filters) ? (
          <Button variant="subtle" onClick={() => setFilters(NO_FILTERS)}>
            {t('page.clear')}
          </Button>
        ) : null}
      </Group>
      <DataTable
        label={t('page.tickets')}
        columns={columns}
        rows={shown}
        rowKey={(tk) => tk.id}
        onRowClick={open}
        emptyText={hasFilters(filters) ? t('page.noMatch') : t('page.noTickets')}
      />
      <span hidden data-record={id} data-kind={kind} />
    </Stack>
  )
}

function AssociationsTab({ kind, id }: { kind: ContactType; id: string }) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const client = useQueryClient()
  const [dialog, setDialog] = useState<{ edit?: AssociatedContact } | null>(null)
  const [picked, setPicked] = useState('')
  const [relationship, setRelationship] = useState('')
  const links = useQuery({
    queryKey: serviceKey(nickname, AREA, 'associations', { id }),
    queryFn: async () =>
      (await serviceData<{ data: AssociatedContact[] }>(() => associatedContactsApi.listForContact(nickname, { contact_id: id }), '')).data,
  })
  const reload = () => client.invalidateQueries({ queryKey: serviceKey(nickname, AREA, 'associations', { id }) })
  const save = async () => {
    let res: Response
    if (dialog?.edit) {
      res = await associatedContactsApi.update(nickname, { association_id: dialog.edit.id, body: { id: dialog.edit.id, related_name: relationship } })
    } else {
      const workspace = workspaceRecord(nickname)
      if (!picked || (kind === 1 && !workspace?.id)) return
      res = await associatedContactsApi.create(nickname, {
        body: {
          contact_id: id,
          associated_id: picked,
          related_name: relationship,
          ...(kind === 1 && workspace ? { organization_id: workspace.id } : {}),
        } as never,
      })
    }
    if (res.ok) {
      setDialog(null)
      await reload()
    }
  }
  const remove = async (a: AssociatedContact) => {
    if (!(await confirm(t('page.deleteAssociation'), { confirmText: t('action.delete'), destructive: true }))) return
    await associatedContactsApi.delete(nickname, { association_id: a.id })
    await reload()
  }
  return (
    <Stack>
      <Group justify="space-between">
        <Title order={4}>{t('page.associated')}</Title>
        <Button
          onClick={() => {
            setPicked('')
            setRelationship('')
            setDialog({})
          }}
        >
          {t('page.addNew')}
        </Button>
      </Group>
      {(links.data ?? []).length === 0 ? <Text c="dimmed">{t('page.noAssociated')}</Text> : null}
      {(links.data ?? []).map((a) => (
        <Card key={a.id} withBorder padding="sm">
          <Group justify="space-between">
            <Group>
              <Badge variant="light" size="lg" radius="xl">
                {initials(a.contact?.display_name)}
              </Badge>
              <div>
                <Text fw={600}>
                  <UserText>{a.contact?.display_name || '-'}</UserText>
                </Text>
                <Text size="sm" c="dimmed">
                  <UserText>{[a.contact?.company_name, a.contact?.email, a.contact?.phone_number].filter(Boolean).join(' · ')}</UserText>
                </Text>
              </div>
              {a.related_name ? <Badge>{a.related_name}</Badge> : null}
            </Group>
            <Group gap={4}>
              <Button
                size="compact-sm"
                variant="subtle"
                onClick={() => {
                  setRelationship(a.related_name)
                  setDialog({ edit: a })
                }}
              >
                {t('action.edit')}
              </Button>
              <Button size="compact-sm" variant="subtle" color="red" onClick={() => void remove(a)}>
                {t('action.delete')}
              </Button>
            </Group>
          </Group>
        </Card>
      ))}
      <Modal opened={dialog !== null} onClose={() => setDialog(null)} title={t(dialog?.edit ? 'page.editAssociation' : 'page.addAssociation')}>
        <Stack>
          {dialog?.edit ? null : <Picker kind={kind === 0 ? 1 : 0} value={picked} onChange={setPicked} label={t('page.contact')} except={id} />}
          <TextInput
            label={t('page.relationship')}
            placeholder={t('page.relationshipPlaceholder')}
            value={relationship}
            onChange={(e) => setRelationship(e.currentTarget.value)}
          />
          <Group justify="flex-end">
            <Button variant="default" onClick={() => setDialog(null)}>
              {t('action.cancel')}
            </Button>
            <Button onClick={() => void save()}>{t(dialog?.edit ? 'page.update' : 'page.save')}</Button>
          </Group>
        </Stack>
      </Modal>
    </Stack>
  )
}

function RecordPage({ kind }: { kind: ContactType }) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const navigate = useNavigate()
  const client = useQueryClient()
  const [params, setParams] = useSearchParams()
  const id = params.get('id') ?? ''
  const tab = kind === 0 ? (params.get('tab') ?? 'overview') : undefined
  const [orgTab, setOrgTab] = useState<string>('overview')
  const [newTicket, setNewTicket] = useState(false)
  const base = kind === 1 ? 'organizations' : 'contacts'
  const overview = useQuery({
    queryKey: serviceKey(nickname, AREA, 'overview', { id }),
    queryFn: async () =>
      (await serviceData<{ data: ContactOverview & Partial<ContactRecord> }>(() => contactsApi.overview(nickname, { contact_id: id }), '')).data,
    enabled: id !== '',
  })
  const tickets = useQuery({
    queryKey: serviceKey(nickname, AREA, 'record-tickets', { id, kind }),
    queryFn: async () => {
      const call =
        kind === 0
          ? () => ticketsApi.contactTickets(nickname, { contact_id: id, page: 1, limit: 100 })
          : () => ticketsApi.organizationTickets(nickname, { customer_organization_id: id, page: 1, limit: 50 })
      return (await serviceData<{ data: { items: PageTicket[] } }>(call, '')).data.items
    },
    enabled: id !== '',
  })
  const statuses = useQuery({
    queryKey: serviceKey(nickname, AREA, 'statuses', { kind }),
    queryFn: async () =>
      (
        await serviceData<{ data: { items: { id: string; name: string }[] } }>(
          () => ticketStatusApi.list(nickname, { page: 1, limit: kind === 0 ? 100 : 50 }),
          '',
        )
      ).data.items,
  })
  const openStatus = statuses.data?.find((s) => s.name.toLowerCase() === 'open')?.id
  const o = overview.data
  const name = kind === 1 ? o?.company_name || o?.display_name : o?.display_name
  const active = kind === 0 ? (tab ?? 'overview') : orgTab
  const choose = (v: string | null) => {
    if (kind === 1) return setOrgTab(v ?? 'overview')
    const next = new URLSearchParams({ id })
    if (v && v !== 'overview') next.set('tab', v)
    setParams(next, { replace: true })
  }
  const from = params.get('from')
  const stats = o?.stats
  return (
    <Stack p="md" gap="md" key={id}>
      <Group justify="space-between">
        <Button variant="subtle" onClick={() => navigate(from ? decodeURIComponent(from) : `/${nickname}/${base}`)}>
          {t(kind === 1 ? 'page.backOrgs' : 'page.backContacts')}
        </Button>
        <Group>
          <Button component={Link} to={`/${nickname}/${base}/${id}`} variant="default">
            {t('action.edit')}
          </Button>
          <Button onClick={() => setNewTicket(true)}>{t('page.newTicket')}</Button>
        </Group>
      </Group>
      <Group>
        <RecordAvatar record={{ name: name ?? '', company_name: o?.company_name ?? '', logo_url: o?.logo_url ?? '' }} kind={kind} />
        <div>
          <Group gap="xs">
            <Title order={2}>
              <UserText>{name || '—'}</UserText>
            </Title>
            <Badge color={o?.entry_status === 0 ? 'green' : 'gray'}>{t(o?.entry_status === 0 ? 'page.active' : 'page.inactive')}</Badge>
          </Group>
          <Text c="dimmed" size="sm">
            <UserText>{[o?.primary_email, o?.primary_phone, kind === 0 ? o?.company_name : ''].filter(Boolean).join(' · ')}</UserText>
          </Text>
        </div>
      </Group>
      <Tabs value={active} onChange={choose}>
        <Tabs.List>
          <Tabs.Tab value="overview">{t('page.overview')}</Tabs.Tab>
          <Tabs.Tab value="tickets">{t('page.tickets')}</Tabs.Tab>
          <Tabs.Tab value="associated">{t('page.associated')}</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="overview" pt="md">
          <SimpleGrid cols={{ base: 2, md: 4 }}>
            {[
              ['page.totalTickets', stats?.total_tickets ?? 0],
              ['page.openTickets', stats?.open_tickets ?? 0],
              ['page.bugsRaised', stats?.bugs_raised ?? 0],
              ['page.lastActivity', stats?.last_activity && stats.last_activity !== '-' ? formatDateTime(new Date(stats.last_activity)) : '-'],
            ].map(([label, value]) => (
              <Card key={label as string} withBorder>
                <Text size="sm" c="dimmed">
                  {t(label as string)}
                </Text>
                <Text fw={700} size="xl">
                  {value}
                </Text>
              </Card>
            ))}
          </SimpleGrid>
          <Title order={4} mt="md" mb="sm">
            {t('page.recent')}
          </Title>
          {(o?.recent_tickets ?? []).length === 0 ? <Text c="dimmed">{t('page.noRecent')}</Text> : null}
          <Stack gap="xs">
            {(o?.recent_tickets ?? []).map((tk) => (
              <Card
                key={tk.id}
                withBorder
                padding="xs"
                component={Link}
                to={`/${nickname}/tickets/${tk.id}?from=${encodeURIComponent(`${window.location.pathname}${window.location.search}`)}&title=${encodeURIComponent(tk.title)}&number=${tk.ticket_number}&status=${encodeURIComponent(tk.status)}`}
              >
                <Group justify="space-between">
                  <Text>
                    {tk.ticket_number} · <UserText>{tk.title}</UserText>
                  </Text>
                  <Group gap="xs">
                    <Badge variant="light">
                      <UserText>{tk.status}</UserText>
                    </Badge>
                    <Badge variant="outline">{t(`priority.${tk.priority}`)}</Badge>
                  </Group>
                </Group>
              </Card>
            ))}
          </Stack>
        </Tabs.Panel>
        <Tabs.Panel value="tickets" pt="md">
          <TicketsTab kind={kind} id={id} tickets={tickets.data ?? []} statuses={(statuses.data ?? []).map((s) => s.name)} />
        </Tabs.Panel>
        <Tabs.Panel value="associated" pt="md">
          <AssociationsTab kind={kind} id={id} />
        </Tabs.Panel>
      </Tabs>
      <NewTicketDialog
        kind={kind}
        record={id}
        opened={newTicket}
        onClose={() => setNewTicket(false)}
        openStatus={openStatus}
        onSaved={() => {
          setNewTicket(false)
          void client.invalidateQueries({ queryKey: keyPrefix(nickname, AREA) })
        }}
      />
    </Stack>
  )
}

export function ContactPage() {
  return <RecordPage kind={0} />
}

export function OrganizationPage() {
  return <RecordPage kind={1} />
}
