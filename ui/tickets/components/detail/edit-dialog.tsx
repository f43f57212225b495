import { Alert, Button, Group, Modal, Select, Stack, Text, Textarea, TextInput } from '@mantine/core'
import { useEffect, useState } from 'react'
import { useParams } from 'react-router'
import { useT } from '../../../core'
import { CustomFieldInput, customFieldValuesApi } from '../../../directory'
import { ticketsApi } from '../../api'
import { isOpenStatus } from '../../model/detail-rules'
import { editBody, fieldErrors } from '../../model/ticket-forms'
import type { StatusReference, TicketRecord } from '../../model/ticket'
import { agentName, contactLabel, itemsOf, useAssignableAgents, useContacts, useTicketFields } from '../references'

export interface EditDialogProps {
  ticket: TicketRecord
  statuses: StatusReference[]
  locked: boolean
  onClose: () => void
  onSaved: () => void
}

// The chosen record stays a choice even when the current search does not find it.
function withCurrent<T extends { value: string; label: string }>(list: T[], id: string, name: string | null | undefined): T[] {
  return id && !list.some((o) => o.value === id) ? [...list, { value: id, label: name || id } as T] : list
}

/** A searchable choice of one contact (type 0) or customer organization (type 1). */
function ContactField({
  type,
  value,
  currentName,
  onChange,
}: {
  type: 0 | 1
  value: string
  currentName: string | null | undefined
  onChange: (id: string) => void
}) {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const [q, setQ] = useState('')
  const found = useContacts(nickname, type, q)
  return (
    <Select
      label={type === 1 ? t('edit.customer') : t('edit.contact')}
      placeholder={type === 1 ? t('edit.selectCustomer') : t('edit.selectContact')}
      searchable
      searchValue={q}
      onSearchChange={setQ}
      data={withCurrent(
        found.map((c) => ({ value: c.id, label: contactLabel(c) })),
        value,
        currentName,
      )}
      value={value || null}
      onChange={(v) => onChange(v ?? '')}
    />
  )
}

export function EditDialog({ ticket, statuses, locked, onClose, onSaved }: EditDialogProps) {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const [title, setTitle] = useState(ticket.title)
  const [description, setDescription] = useState(ticket.description ?? '')
  const [priority, setPriority] = useState(String(ticket.priority ?? 0))
  const currentStatus = ticket.ticket_status_id || ticket.ticket_status?.id || ''
  const [statusId, setStatusId] = useState(currentStatus)
  const [agentId, setAgentId] = useState(ticket.assigned_agent_id ?? '')
  const [customerId, setCustomerId] = useState(ticket.customer_id ?? '')
  const [contactId, setContactId] = useState(ticket.contact_id ?? '')
  const [agentQ, setAgentQ] = useState('')
  const [agentSearch, setAgentSearch] = useState('')
  const [values, setValues] = useState<Record<string, string>>({})
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const agents = useAssignableAgents(nickname, agentSearch)
  const fields = useTicketFields(nickname)

  useEffect(() => {
    const timer = setTimeout(() => setAgentSearch(agentQ), 350)
    return () => clearTimeout(timer)
  }, [agentQ])

  useEffect(() => {
    let live = true
    void customFieldValuesApi
      .get(nickname, { entity_type: 'ticket', entity_id: ticket.id })
      .then(async (res) =>
        res.ok ? itemsOf<{ field_definition_id?: string; field_id?: string; definition_id?: string; value?: string }>(await res.json()) : [],
      )
      .then((list) => {
        if (!live) return
        setValues(Object.fromEntries(list.map((v) => [v.field_definition_id ?? v.field_id ?? v.definition_id ?? '', v.value ?? ''])))
      })
      .catch(() => undefined)
    return () => {
      live = false
    }
  }, [nickname, ticket.id])

  const save = async () => {
    if (saving) return
    setError('')
    const problem = fieldErrors(title, fields, values)
    if (problem) {
      setError(problem.key === 'title' ? t('edit.titleRequired') : t('edit.fieldRequired', { label: problem.label }))
      return
    }
    setSaving(true)
    try {
      const body = editBody(ticket, { title, description, priority, statusId, agentId, customerId, contactId })
      const res = await ticketsApi.update(nickname, { ticket_id: ticket.id, body })
      const answer = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string }
      if (!res.ok || answer.success === false) {
        setError(answer.message || t('edit.failed'))
        return
      }
      if (fields.length) {
        const put = await customFieldValuesApi.update(nickname, {
          entity_type: 'ticket',
          entity_id: ticket.id,
          body: fields.map((f) => ({ field_definition_id: f.id, value: values[f.id] ?? '' })),
        })
        if (!put.ok) {
          const b = (await put.json().catch(() => ({}))) as { message?: string }
          setError(b.message || t('edit.fieldsFailed'))
          return
        }
      }
      onSaved()
    } catch {
      setError(t('edit.unexpected'))
    } finally {
      setSaving(false)
    }
  }

  return (
    <Modal opened onClose={onClose} title={`${t('edit.title')} · #${ticket.ticket_number}`} size="lg">
      <Stack>
        {error ? <Alert color="red">{error}</Alert> : null}
        <TextInput
          label={t('edit.titleField')}
          placeholder={t('edit.titlePlaceholder')}
          value={title}
          onChange={(e) => setTitle(e.currentTarget.value)}
        />
        <Textarea
          label={t('edit.description')}
          placeholder={t('edit.descriptionPlaceholder')}
          rows={4}
          value={description}
          onChange={(e) => setDescription(e.currentTarget.value)}
        />
        <Group grow>
          <Select
            label={t('edit.priority')}
            data={[0, 1, 2, 3].map((p) => ({ value: String(p), label: t(`priority.${p}`) }))}
            value={priority}
            onChange={(v) => setPriority(v ?? '0')}
          />
          <Select
            label={t('edit.status')}
            data={statuses.map((s) => ({ value: s.id, label: s.name, disabled: locked && isOpenStatus(s) }))}
            value={statusId || null}
            onChange={(v) => setStatusId(v ?? '')}
          />
        </Group>
        <Select
          label={t('edit.assignee')}
          placeholder={t('detail.unassigned')}
          searchable
          searchValue={agentQ}
          onSearchChange={setAgentQ}
          data={withCurrent(
            agents.map((a) => ({ value: a.user_id ?? a.id, label: agentName(a) })),
            agentId,
            ticket.assigned_agent_name,
          )}
          value={agentId || null}
          onChange={(v) => setAgentId(v ?? '')}
          nothingFoundMessage={t('create.noResults')}
        />
        <Group grow>
          <ContactField type={1} value={customerId} currentName={ticket.customer_name} onChange={setCustomerId} />
          <ContactField type={0} value={contactId} currentName={ticket.contact_name} onChange={setContactId} />
        </Group>
        {fields.length ? (
          <Stack gap="xs">
            <Text fw={500}>{t('edit.fields')}</Text>
            {fields.map((f) => (
              <CustomFieldInput key={f.id} field={f} value={values[f.id] ?? ''} onChange={(v) => setValues((all) => ({ ...all, [f.id]: v }))} />
            ))}
          </Stack>
        ) : null}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={saving}>
            {t('edit.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={saving}>
            {saving ? t('edit.saving') : t('edit.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}
