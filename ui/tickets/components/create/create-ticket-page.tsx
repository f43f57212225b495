import {
  ActionIcon,
  Alert,
  Button,
  Card,
  FileButton,
  Group,
  Modal,
  Paper,
  SegmentedControl,
  Select,
  Stack,
  Text,
  Textarea,
  TextInput,
  Title,
} from '@mantine/core'
import { IconPaperclip, IconPlus, IconX } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useRef, useState } from 'react'
import { useNavigate, useParams } from 'react-router'
import { serviceKey, UserText, useT } from '../../../core'
import { contactsApi, CustomFieldInput, customFieldValuesApi } from '../../../directory'
import { participantsApi, ticketsApi } from '../../api'
import { ACCEPTED_FILES, uploadFiles } from '../../conversation'
import { AREA, countsKey, inboxPrefix } from '../../api/queries'
import { createBody, filledValues, nextNumberOf, sizeText } from '../../model/ticket-forms'
import {
  agentName,
  contactLabel,
  useAssignableAgents,
  useContacts,
  useParticipantAgents,
  useRequesters,
  useStatuses,
  useTicketFields,
  type AgentChoice,
  type ContactChoice,
  type PersonChoice,
} from '../references'

function ContactDialog({ opened, onClose, onCreated }: { opened: boolean; onClose: () => void; onCreated: (c: ContactChoice) => void }) {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const [name, setName] = useState('')
  const [email, setEmail] = useState('')
  const [phone, setPhone] = useState('')
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const save = async () => {
    setSaving(true)
    setError('')
    try {
      const res = await contactsApi.create(nickname, {
        body: { type: 0, name: name.trim(), display_name: name.trim(), email: email.trim(), phone: phone.trim() } as never,
      })
      const body = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string; data?: ContactChoice }
      if (!res.ok || body.success === false || !body.data?.id) {
        setError(body.message || t('create.contactFailed'))
        return
      }
      onCreated({ id: body.data.id, code: body.data.code, display_name: body.data.display_name || name.trim() })
    } catch {
      setError(t('create.contactFailed'))
    } finally {
      setSaving(false)
    }
  }
  return (
    <Modal opened={opened} onClose={onClose} title={t('create.newContact')}>
      <Text size="sm" c="dimmed" mb="sm">
        {t('create.newContactText')}
      </Text>
      <Stack>
        {error ? <Alert color="red">{error}</Alert> : null}
        <TextInput label={t('create.contactName')} value={name} onChange={(e) => setName(e.currentTarget.value)} data-autofocus />
        <TextInput label={t('create.contactEmail')} type="email" value={email} onChange={(e) => setEmail(e.currentTarget.value)} />
        <TextInput label={t('create.contactPhone')} value={phone} onChange={(e) => setPhone(e.currentTarget.value)} />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('create.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={saving || name.trim() === ''}>
            {t('create.contactSave')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

function ParticipantsDialog({
  opened,
  onClose,
  agents,
  requesters,
  onToggle,
}: {
  opened: boolean
  onClose: () => void
  agents: PersonChoice[]
  requesters: PersonChoice[]
  onToggle: (kind: 'agent' | 'requester', p: PersonChoice) => void
}) {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const [mode, setMode] = useState<'agent' | 'requester'>('agent')
  const [q, setQ] = useState('')
  const agentList = useParticipantAgents(nickname, mode === 'agent' ? q.trim() : '')
  const requesterList = useRequesters(nickname, q.trim(), mode === 'requester')
  const list = mode === 'agent' ? agentList : requesterList
  const chosen = mode === 'agent' ? agents : requesters
  const idOf = (p: PersonChoice) => (mode === 'agent' ? p.user_id : p.id) ?? ''
  return (
    <Modal opened={opened} onClose={onClose} title={t('create.addParticipants')}>
      <Text size="sm" c="dimmed" mb="sm">
        {t('create.addParticipantsText')}
      </Text>
      <Stack>
        <SegmentedControl
          value={mode}
          onChange={(v) => {
            setMode(v as 'agent' | 'requester')
            setQ('')
          }}
          data={[
            { value: 'agent', label: t('create.agents') },
            { value: 'requester', label: t('create.requesters') },
          ]}
        />
        <TextInput
          placeholder={t('create.searchPeople')}
          aria-label={t('create.searchPeople')}
          value={q}
          onChange={(e) => setQ(e.currentTarget.value)}
        />
        {list.length === 0 ? (
          <Text size="sm" c="dimmed">
            {t('create.noResults')}
          </Text>
        ) : (
          list.map((p) => {
            const on = chosen.some((c) => idOf(c) === idOf(p))
            return (
              <Button
                key={idOf(p)}
                variant={on ? 'light' : 'subtle'}
                justify="space-between"
                onClick={() => onToggle(mode, p)}
                rightSection={on ? '✓' : null}
              >
                <UserText>{`${p.user_name || p.name || ''} ${p.email ? `· ${p.email}` : ''}`}</UserText>
              </Button>
            )
          })
        )}
        <Group justify="flex-end">
          <Button onClick={onClose}>{t('create.done')}</Button>
        </Group>
      </Stack>
    </Modal>
  )
}

export function CreateTicketPage() {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const navigate = useNavigate()
  const client = useQueryClient()
  const [title, setTitle] = useState('')
  const [description, setDescription] = useState('')
  const [files, setFiles] = useState<File[]>([])
  const [priority, setPriority] = useState<string | null>(null)
  const [customerId, setCustomerId] = useState('')
  const [contactId, setContactId] = useState('')
  const [customerQ, setCustomerQ] = useState('')
  const [contactQ, setContactQ] = useState('')
  const [made, setMade] = useState<ContactChoice[]>([])
  const [agentQ, setAgentQ] = useState('')
  const [agent, setAgent] = useState<AgentChoice | null>(null)
  const [agents, setAgents] = useState<PersonChoice[]>([])
  const [requesters, setRequesters] = useState<PersonChoice[]>([])
  const [values, setValues] = useState<Record<string, string>>({})
  const [contactOpen, setContactOpen] = useState(false)
  const [peopleOpen, setPeopleOpen] = useState(false)
  const [progress, setProgress] = useState<number | null>(null)
  const [saving, setSaving] = useState(false)
  const [error, setError] = useState('')
  const busy = useRef(false)
  const statuses = useStatuses(nickname, 50)
  const open = statuses.find((s) => s.name.trim().toLowerCase() === 'open')
  const fields = useTicketFields(nickname)
  const customers = useContacts(nickname, 1, customerQ)
  const contacts = [...made, ...useContacts(nickname, 0, contactQ).filter((c) => !made.some((m) => m.id === c.id))]
  const assignable = useAssignableAgents(nickname, agentQ.trim())
  const next = useQuery({
    queryKey: serviceKey(nickname, AREA, 'next-number'),
    queryFn: async () => nextNumberOf(await (await ticketsApi.getNextTicket(nickname)).json()),
    enabled: nickname !== '',
  })

  // Each field starts at its default until changed.
  const valueOf = (id: string) => values[id] ?? fields.find((f) => f.id === id)?.default_value ?? ''

  const toggle = (kind: 'agent' | 'requester', p: PersonChoice) => {
    const [list, set, id] = kind === 'agent' ? [agents, setAgents, p.user_id] : [requesters, setRequesters, p.id]
    set(
      list.some((x) => (kind === 'agent' ? x.user_id : x.id) === id)
        ? list.filter((x) => (kind === 'agent' ? x.user_id : x.id) !== id)
        : [...list, p],
    )
  }

  const save = async () => {
    if (busy.current) return
    busy.current = true
    setSaving(true)
    setError('')
    try {
      const body = createBody({ title, description, priority, openStatusId: open?.id ?? '', contactId, customerId })
      const res = await ticketsApi.create(nickname, { body })
      const answer = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string; data?: { id?: string } }
      const id = answer.data?.id
      if (!res.ok || answer.success === false || !id) {
        console.error('API Error:', answer)
        setError(answer.message || t('create.failed'))
        return
      }
      if (agent) {
        await ticketsApi
          .assign(nickname, { ticket_id: id, agent_id: agent.user_id ?? agent.id })
          .catch((e: unknown) => console.error('Assign agent failed:', e))
      }
      const filled = filledValues(Object.fromEntries(fields.map((f) => [f.id, valueOf(f.id)])))
      if (filled.length) {
        await customFieldValuesApi.update(nickname, { entity_type: 'ticket', entity_id: id, body: filled }).catch(() => undefined)
      }
      await Promise.all([
        ...agents.map((a) => participantsApi.addTicketParticipant(nickname, { ticket_id: id, body: { type: 2, user_id: a.user_id ?? '' } })),
        ...requesters.map((r) => participantsApi.addTicketParticipant(nickname, { ticket_id: id, body: { type: 0, user_id: r.id ?? '' } })),
      ]).catch((e: unknown) => console.error('Add participant failed', e))
      void client.invalidateQueries({ queryKey: inboxPrefix(nickname) })
      void client.invalidateQueries({ queryKey: countsKey(nickname) })
      // The description and the files open the conversation; the description also stays on the ticket.
      const content = description.trim()
      if (content !== '' || files.length > 0) {
        setProgress(0)
        const sent = await uploadFiles(nickname, id, files, content || 'File Attachment', setProgress)
        setProgress(null)
        if (!sent.ok) {
          setError(sent.tooLarge ? t('create.uploadTooLarge') : t('create.uploadFailed', { message: sent.message }))
          return
        }
      }
      void navigate(`/${nickname}/tickets/${id}`)
    } catch (err) {
      console.error('Save error:', err)
      setError(t('create.failed'))
    } finally {
      busy.current = false
      setSaving(false)
    }
  }

  return (
    <Stack maw={860} gap="md" data-testid="create-ticket">
      <Title order={2}>{t('create.heading')}</Title>
      {error ? <Alert color="red">{error}</Alert> : null}
      <Paper withBorder p="md">
        <Stack>
          <TextInput label={t('create.number')} value={next.data ?? ''} readOnly />
          <TextInput
            label={t('create.title')}
            placeholder={t('create.titlePlaceholder')}
            value={title}
            onChange={(e) => setTitle(e.currentTarget.value)}
          />
          <Textarea
            label={t('create.description')}
            placeholder={t('create.descriptionPlaceholder')}
            rows={4}
            value={description}
            onChange={(e) => setDescription(e.currentTarget.value)}
          />
          <Group>
            <FileButton multiple accept={ACCEPTED_FILES} onChange={(list) => setFiles((f) => [...f, ...list])}>
              {(props) => (
                <Button {...props} variant="default" leftSection={<IconPaperclip size={16} />}>
                  {t('create.add')}
                </Button>
              )}
            </FileButton>
            {files.map((f, i) => (
              <Group key={i} gap={4}>
                <Text size="sm">{`${f.name} · ${sizeText(f.size)}`}</Text>
                <ActionIcon
                  size="sm"
                  variant="subtle"
                  aria-label={t('create.cancel')}
                  onClick={() => setFiles((all) => all.filter((_, at) => at !== i))}
                >
                  <IconX size={12} />
                </ActionIcon>
              </Group>
            ))}
          </Group>
          <Group grow>
            <Select
              label={t('create.priority')}
              placeholder={t('create.selectPriority')}
              data={[0, 1, 2, 3].map((p) => ({ value: String(p), label: t(`priority.${p}`) }))}
              value={priority}
              onChange={setPriority}
            />
            <TextInput label={t('create.status')} value={open?.name ?? ''} placeholder={t('create.selectStatus')} disabled />
          </Group>
          <Select
            label={t('create.organization')}
            placeholder={t('create.selectOrganization')}
            searchable
            clearable
            searchValue={customerQ}
            onSearchChange={setCustomerQ}
            data={customers.map((c) => ({ value: c.id, label: contactLabel(c) }))}
            value={customerId || null}
            onChange={(v) => setCustomerId(v ?? '')}
            nothingFoundMessage={t('create.noResults')}
          />
          <Group align="flex-end" wrap="nowrap">
            <Select
              style={{ flex: 1 }}
              label={t('create.contact')}
              placeholder={t('create.selectContact')}
              searchable
              clearable
              searchValue={contactQ}
              onSearchChange={setContactQ}
              data={contacts.map((c) => ({ value: c.id, label: contactLabel(c) }))}
              value={contactId || null}
              onChange={(v) => setContactId(v ?? '')}
              nothingFoundMessage={t('create.noResults')}
            />
            <Button variant="default" leftSection={<IconPlus size={16} />} onClick={() => setContactOpen(true)}>
              {t('create.newContact')}
            </Button>
          </Group>
          <Stack gap={4}>
            <Group justify="space-between">
              <Text fw={500} size="sm">
                {t('create.participants')}
              </Text>
              <Button size="xs" variant="light" onClick={() => setPeopleOpen(true)}>
                {t('create.add')}
              </Button>
            </Group>
            {agents.length + requesters.length === 0 ? (
              <Text size="sm" c="dimmed">
                {t('create.noParticipants')}
              </Text>
            ) : (
              <Group gap={4}>
                {[...agents, ...requesters].map((p, i) => (
                  <Card key={i} withBorder p={4}>
                    <Text size="xs">{p.user_name || p.name}</Text>
                  </Card>
                ))}
              </Group>
            )}
          </Stack>
          <Select
            label={t('create.assignee')}
            placeholder={t('create.selectAgent')}
            searchable
            searchValue={agentQ}
            onSearchChange={setAgentQ}
            data={[
              { value: '', label: t('create.noAgent') },
              ...assignable.map((a) => ({ value: a.user_id ?? a.id, label: a.email ? `${agentName(a)} (${a.email})` : agentName(a) })),
            ]}
            value={agent ? (agent.user_id ?? agent.id) : ''}
            onChange={(v) => setAgent(assignable.find((a) => (a.user_id ?? a.id) === v) ?? null)}
          />
          {fields.length ? (
            <Stack gap="xs">
              <Text fw={500}>{t('create.fields')}</Text>
              {fields.map((f) => (
                <CustomFieldInput key={f.id} field={f} value={valueOf(f.id)} onChange={(v) => setValues((all) => ({ ...all, [f.id]: v }))} />
              ))}
            </Stack>
          ) : null}
          <Group justify="flex-end">
            <Button variant="default" disabled={saving} onClick={() => void navigate(`/${nickname}/tickets`)}>
              {t('create.cancel')}
            </Button>
            <Button disabled={saving} onClick={() => void save()}>
              {progress !== null ? t('create.uploading', { percent: Math.round(progress * 100) }) : saving ? t('create.saving') : t('create.save')}
            </Button>
          </Group>
        </Stack>
      </Paper>
      <ContactDialog
        opened={contactOpen}
        onClose={() => setContactOpen(false)}
        onCreated={(c) => {
          setMade((m) => [c, ...m])
          setContactId(c.id)
          setContactOpen(false)
        }}
      />
      <ParticipantsDialog opened={peopleOpen} onClose={() => setPeopleOpen(false)} agents={agents} requesters={requesters} onToggle={toggle} />
    </Stack>
  )
}
