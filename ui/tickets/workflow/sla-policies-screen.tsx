import { Button, Group, Modal, NumberInput, Select, Stack, Switch, Text, TextInput, Title } from '@mantine/core'
import { IconPlus } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { confirm, DataTable, keyPrefix, PriorityChip, serviceData, serviceKey, UserText, useT, workspaceRecord, type Column } from '../../core'
import { slaPoliciesApi } from '../api'
import type { Priority } from '../model/ticket'
import type { SlaPolicy } from '../model/ticket-admin'
import { answerOf, dataOf, toast, useNickname } from './service-call'
import { fromMinutes, timeText, toMinutes, warnMinutes, type TimeUnit } from './sla-form'

interface Draft {
  id: string | null
  name: string
  priority: string | null
  response: string | number
  responseUnit: TimeUnit | null
  resolution: string | number
  resolutionUnit: TimeUnit | null
  warn: string | number
  businessHours: boolean
}

function TimeField({
  label,
  value,
  unit,
  onValue,
  onUnit,
}: {
  label: string
  value: string | number
  unit: TimeUnit | null
  onValue: (v: string | number) => void
  onUnit: (u: TimeUnit | null) => void
}) {
  const t = useT('tickets')
  return (
    <Group align="flex-end" grow>
      <NumberInput label={label} placeholder={t('wf.sla.time')} min={0} value={value} onChange={onValue} />
      <Select
        aria-label={`${label} ${t('wf.sla.unit')}`}
        placeholder={t('wf.sla.select')}
        data={[
          { value: 'minutes', label: t('wf.sla.minutes') },
          { value: 'hours', label: t('wf.sla.hours') },
        ]}
        value={unit}
        onChange={(v) => onUnit(v as TimeUnit | null)}
      />
    </Group>
  )
}

function PolicyDialog({ draft, onClose, onSaved }: { draft: Draft; onClose: () => void; onSaved: (warn: number) => void }) {
  const t = useT('tickets')
  const nick = useNickname()
  const [d, setD] = useState(draft)
  const [saving, setSaving] = useState(false)
  const save = async () => {
    if (d.priority === null) return toast.warning(t('wf.sla.priorityRequired'))
    if (!workspaceRecord(nick)) return toast.error(t('wf.orgNotFound'))
    const body: SlaPolicy = {
      name: d.name.trim(),
      priority: Number(d.priority) as Priority,
      response_time: toMinutes(d.response, d.responseUnit),
      resolution_time: toMinutes(d.resolution, d.resolutionUnit),
      warn_before_minutes: warnMinutes(d.warn),
      only_in_business_hours: d.businessHours,
      organization_id: workspaceRecord(nick)?.id ?? '',
    }
    setSaving(true)
    const answer = await answerOf(() => (d.id ? slaPoliciesApi.update(nick, { policy_id: d.id, body }) : slaPoliciesApi.create(nick, { body })))
    setSaving(false)
    // A refused save leaves the dialog open and shows nothing.
    if (answer.ok) onSaved(body.warn_before_minutes)
  }
  return (
    <Modal opened onClose={onClose} title={d.id ? t('wf.sla.editTitle') : t('wf.sla.createTitle')}>
      <Stack>
        <TextInput
          label={t('wf.sla.name')}
          placeholder={t('wf.sla.namePlaceholder')}
          value={d.name}
          maxLength={100}
          onChange={(e) => setD({ ...d, name: e.currentTarget.value })}
        />
        <Select
          label={t('wf.sla.priority')}
          placeholder={t('wf.sla.priorityPlaceholder')}
          data={[0, 1, 2, 3].map((p) => ({ value: String(p), label: t(`wf.priority.${p}`) }))}
          value={d.priority}
          onChange={(priority) => setD({ ...d, priority })}
        />
        <TimeField
          label={t('wf.sla.firstResponse')}
          value={d.response}
          unit={d.responseUnit}
          onValue={(response) => setD({ ...d, response })}
          onUnit={(responseUnit) => setD({ ...d, responseUnit })}
        />
        <TimeField
          label={t('wf.sla.resolution')}
          value={d.resolution}
          unit={d.resolutionUnit}
          onValue={(resolution) => setD({ ...d, resolution })}
          onUnit={(resolutionUnit) => setD({ ...d, resolutionUnit })}
        />
        <NumberInput
          label={t('wf.sla.warn')}
          description={t('wf.sla.warnHint')}
          placeholder="60"
          min={1}
          value={d.warn}
          onChange={(warn) => setD({ ...d, warn })}
        />
        <Switch
          label={t('wf.sla.businessHours')}
          checked={d.businessHours}
          onChange={(e) => setD({ ...d, businessHours: e.currentTarget.checked })}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('wf.cancel')}
          </Button>
          <Button loading={saving} onClick={() => void save()}>
            {d.id ? t('wf.update') : t('wf.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

export function SlaPoliciesScreen() {
  const t = useT('tickets')
  const nick = useNickname()
  const client = useQueryClient()
  const [draft, setDraft] = useState<Draft | null>(null)
  const [lastWarn, setLastWarn] = useState(60)
  const [search, setSearch] = useState('')
  const query = useQuery({
    queryKey: serviceKey(nick, 'tickets', 'sla-policies'),
    queryFn: async () => (await serviceData<{ data?: SlaPolicy[] }>(() => slaPoliciesApi.list(nick), '')).data ?? [],
  })
  const reload = () => void client.invalidateQueries({ queryKey: keyPrefix(nick, 'tickets') })
  const fresh = (): Draft => ({
    id: null,
    name: '',
    priority: null,
    response: '',
    responseUnit: 'minutes',
    resolution: '',
    resolutionUnit: 'minutes',
    warn: lastWarn,
    businessHours: false,
  })

  const edit = async (id: string) => {
    const answer = await answerOf(() => slaPoliciesApi.get(nick, { policy_id: id }))
    const p = dataOf<SlaPolicy>(answer) ?? (answer.body as SlaPolicy | null)
    if (!answer.ok || !p) return
    const response = fromMinutes(p.response_time)
    const resolution = fromMinutes(p.resolution_time)
    setDraft({
      id,
      name: p.name ?? '',
      priority: p.priority === undefined ? null : String(p.priority),
      response: response.value,
      responseUnit: response.unit,
      resolution: resolution.value,
      resolutionUnit: resolution.unit,
      warn: p.warn_before_minutes ? p.warn_before_minutes : 60,
      businessHours: !!p.only_in_business_hours,
    })
  }
  const remove = async (id: string) => {
    if (!(await confirm(t('wf.sla.deleteQuestion'), { confirmText: t('wf.delete'), destructive: true }))) return
    const answer = await answerOf(() => slaPoliciesApi.delete(nick, { policy_id: id }))
    if (!answer.ok) console.warn('[SlaPolicies] delete failed', answer.status)
    reload()
  }
  const columns: Column<SlaPolicy>[] = [
    { key: 'name', header: t('wf.sla.name'), cell: (p) => <UserText>{p.name}</UserText>, title: (p) => p.name },
    {
      key: 'priority',
      header: t('wf.sla.priority'),
      cell: (p) => (p.priority === undefined ? '-' : <PriorityChip priority={p.priority} />),
      width: '8rem',
    },
    { key: 'response', header: t('wf.sla.firstResponse'), cell: (p) => timeText(p.response_time, (k, o) => t(k, o)), hideBelow: 'sm' },
    { key: 'resolution', header: t('wf.sla.resolution'), cell: (p) => timeText(p.resolution_time, (k, o) => t(k, o)), hideBelow: 'sm' },
    {
      key: 'actions',
      header: t('wf.actions'),
      width: '11rem',
      cell: (p) => (
        <Group gap="xs" wrap="nowrap">
          <Button size="compact-sm" variant="light" onClick={() => void edit(p.id ?? '')}>
            {t('wf.edit')}
          </Button>
          <Button size="compact-sm" variant="light" color="red" onClick={() => void remove(p.id ?? '')}>
            {t('wf.delete')}
          </Button>
        </Group>
      ),
    },
  ]
  return (
    <Stack p="md">
      <Group justify="space-between">
        <Title order={2}>{t('wf.sla.title')}</Title>
        <Button leftSection={<IconPlus size={16} />} onClick={() => setDraft(fresh())}>
          {t('wf.create')}
        </Button>
      </Group>
      <Group>
        <TextInput placeholder={t('wf.sla.search')} value={search} onChange={(e) => setSearch(e.currentTarget.value)} />
        <Text size="sm" c="dimmed">
          {t('wf.sla.total', { count: query.data?.length ?? 0 })}
        </Text>
      </Group>
      <DataTable
        label={t('wf.sla.title')}
        columns={columns}
        rows={query.error ? [] : query.data}
        rowKey={(p) => p.id ?? p.name}
        loading={query.isLoading}
        emptyText={t('wf.sla.empty')}
      />
      {draft ? (
        <PolicyDialog
          key={draft.id ?? 'new'}
          draft={draft}
          onClose={() => setDraft(null)}
          onSaved={(warn) => {
            setLastWarn(warn)
            setDraft(null)
            reload()
          }}
        />
      ) : null}
    </Stack>
  )
}
