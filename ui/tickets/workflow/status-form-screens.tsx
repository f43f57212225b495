import { ActionIcon, Button, Group, Select, Stack, TextInput, Title } from '@mantine/core'
import { IconX } from '@tabler/icons-react'
import { useEffect, useState } from 'react'
import { useNavigate, useParams } from 'react-router'
import { ACCESS_TOKEN_KEY, useT, workspaceRecord } from '../../core'
import { ticketStatusApi } from '../api'
import type { TicketStatusRecord } from '../model/ticket-admin'
import { answerOf, dataOf, toast, useNickname } from './service-call'

function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function CategorySelect({ value, onChange }: { value: string | null; onChange: (v: string | null) => void }) {
  const t = useT('tickets')
  return (
    <Select
      label={t('wf.status.category')}
      placeholder={t('wf.status.categoryPlaceholder')}
      data={[0, 1, 2, 3, 4].map((c) => ({ value: String(c), label: t(`wf.category.${c}`) }))}
      value={value}
      onChange={onChange}
    />
  )
}

export function NewStatusScreen() {
  const t = useT('tickets')
  const nick = useNickname()
  const navigate = useNavigate()
  const [name, setName] = useState('')
  const [category, setCategory] = useState<string | null>(null)
  const save = async () => {
    if (!name.trim()) return toast.warning(t('wf.status.nameRequired'))
    if (!readStored(ACCESS_TOKEN_KEY)) return toast.error(t('wf.status.tokenMissing'))
    const record = workspaceRecord(nick)
    if (!record) return toast.error(t('wf.orgNotFound'))
    if (!record.id) return toast.error(t('wf.orgIdMissing'))
    const body = { name: name.trim(), order_number: 1, organization_id: record.id, system_status: Number(category ?? 0) }
    const answer = await answerOf(() => ticketStatusApi.create(nick, { body }))
    if (!answer.ok) return toast.error(answer.message || t('wf.status.saveFailed'))
    void navigate(`/${nick}/ticket-status`)
  }
  return (
    <Stack p="md" maw={520}>
      <Title order={2}>{t('wf.status.formTitle')}</Title>
      <TextInput
        label={t('wf.status.name')}
        placeholder={t('wf.status.enterName')}
        value={name}
        maxLength={100}
        onChange={(e) => setName(e.currentTarget.value)}
      />
      <CategorySelect value={category} onChange={setCategory} />
      <Group justify="flex-end">
        <Button variant="default" onClick={() => void navigate(`/${nick}/ticket-status`)}>
          {t('wf.cancel')}
        </Button>
        <Button onClick={() => void save()}>{t('wf.save')}</Button>
      </Group>
    </Stack>
  )
}

export function EditStatusScreen() {
  const t = useT('tickets')
  const nick = useNickname()
  const id = useParams()['statusId'] ?? ''
  const navigate = useNavigate()
  const [form, setForm] = useState({ entry: 0, name: '', order: 0, category: '0' as string | null })
  const [saving, setSaving] = useState(false)
  useEffect(() => {
    void answerOf(() => ticketStatusApi.get(nick, { status_id: id })).then((answer) => {
      const s = dataOf<TicketStatusRecord>(answer)
      if (s) setForm({ entry: s.entry_status ?? 0, name: s.name ?? '', order: s.order_number ?? 0, category: String(s.system_status ?? '0') })
    })
  }, [nick, id])
  const save = async () => {
    const record = workspaceRecord(nick)
    if (!record?.id || !id) return
    setSaving(true)
    const body = {
      entry_status: form.entry,
      name: form.name,
      order_number: form.order,
      organization_id: record.id,
      system_status: Number(form.category ?? 0),
    }
    const answer = await answerOf(() => ticketStatusApi.update(nick, { status_id: id, body }))
    setSaving(false)
    if (answer.ok) void navigate(`/${nick}/ticket-status`)
  }
  return (
    <Stack p="md" maw={520}>
      <Group justify="space-between">
        <Title order={2}>{t('wf.status.formTitle')}</Title>
        <ActionIcon variant="subtle" aria-label={t('wf.close')} onClick={() => void navigate(`/${nick}/ticket-status`)}>
          <IconX size={18} />
        </ActionIcon>
      </Group>
      <TextInput
        label={t('wf.status.name')}
        placeholder={t('wf.status.enterName')}
        value={form.name}
        maxLength={100}
        onChange={(e) => setForm({ ...form, name: e.currentTarget.value })}
      />
      <CategorySelect value={form.category} onChange={(category) => setForm({ ...form, category })} />
      <Group justify="flex-end">
        <Button variant="default" onClick={() => void navigate(-1)}>
          {t('wf.cancel')}
        </Button>
        <Button disabled={saving} onClick={() => void save()}>
          {saving ? t('wf.saving') : t('wf.save')}
        </Button>
      </Group>
    </Stack>
  )
}
