import { ActionIcon, Button, Checkbox, Group, Modal, MultiSelect, Select, Stack, Text, TextInput } from '@mantine/core'
import { IconTrash } from '@tabler/icons-react'
import { useState } from 'react'
import { useT } from '../../../core'
import type { CustomFieldDefinition } from '../../../directory'
import type { AdvancedFilters } from '../../model/inbox-page'
import type { StatusReference } from '../../model/ticket'
import { agentName, type AgentChoice, type PolicyChoice } from '../references'

export interface AdvancedDialogProps {
  opened: boolean
  value: AdvancedFilters
  statuses: StatusReference[]
  policies: PolicyChoice[]
  /** Without agents the dialog offers no assignee choice (the board filters by assignee itself). */
  agents?: AgentChoice[]
  fields: CustomFieldDefinition[]
  /** The board's wording; the inbox keeps its own. */
  heading?: { title: string; subtitle: string }
  onClose: () => void
  onApply: (next: AdvancedFilters) => void
  onClear: () => void
}

function optionsOf(field: CustomFieldDefinition | undefined): { value: string; label: string }[] {
  return (field?.options ?? []).map((o) =>
    typeof o === 'string' ? { value: o, label: o } : { value: String(o.value), label: String(o.label ?? o.value) },
  )
}

function ValueControl({ field, value, onChange }: { field: CustomFieldDefinition | undefined; value: string; onChange: (v: string) => void }) {
  const t = useT('tickets')
  const type = field?.field_type ?? ''
  if (type === 'select' || type === 'radio' || type === 'checkbox') {
    const data =
      type === 'checkbox'
        ? [
            { value: 'true', label: t('advanced.true') },
            { value: 'false', label: t('advanced.false') },
          ]
        : optionsOf(field)
    return (
      <Select
        aria-label={t('advanced.selectValue')}
        placeholder={t('advanced.selectValue')}
        data={[{ value: '', label: t('advanced.any') }, ...data]}
        value={value}
        onChange={(v) => onChange(v ?? '')}
        disabled={!field}
        style={{ flex: 1 }}
      />
    )
  }
  const inputType = type === 'date' ? 'date' : type === 'datetime' ? 'datetime-local' : 'text'
  return (
    <TextInput
      aria-label={t('advanced.valueContains')}
      type={inputType}
      placeholder={t('advanced.valueContains')}
      value={value}
      disabled={!field}
      onChange={(e) => onChange(e.currentTarget.value)}
      style={{ flex: 1 }}
    />
  )
}

export function AdvancedDialog(props: AdvancedDialogProps) {
  const t = useT('tickets')
  const [draft, setDraft] = useState(props.value)
  const [seen, setSeen] = useState(props.value)
  if (seen !== props.value) {
    setSeen(props.value)
    setDraft(props.value)
  }
  const set = (patch: Partial<AdvancedFilters>) => setDraft((d) => ({ ...d, ...patch }))
  const fieldById = new Map(props.fields.map((f) => [f.id, f]))
  const rows = draft.fieldRows.length ? draft.fieldRows : [{ fieldId: '', value: '' }]
  const setRow = (i: number, patch: { fieldId?: string; value?: string }) =>
    set({ fieldRows: rows.map((r, at) => (at === i ? { ...r, ...patch, ...(patch.fieldId !== undefined ? { value: '' } : {}) } : r)) })
  return (
    <Modal opened={props.opened} onClose={props.onClose} title={props.heading?.title ?? t('advanced.title')} size="lg">
      <Text size="sm" c="dimmed" mb="md">
        {props.heading?.subtitle ?? t('advanced.subtitle')}
      </Text>
      <Stack>
        <MultiSelect
          label={t('advanced.status')}
          placeholder={t('advanced.searchStatus')}
          searchable
          clearable
          nothingFoundMessage={t('advanced.noStatuses')}
          data={props.statuses.map((s) => ({ value: s.id, label: s.name }))}
          value={draft.statusIds}
          onChange={(v) => set({ statusIds: v })}
        />
        <Select
          label={t('advanced.policy')}
          placeholder={t('advanced.searchPolicy')}
          searchable
          data={[{ value: '', label: t('advanced.allPolicies') }, ...props.policies.map((p) => ({ value: p.id, label: p.name }))]}
          value={draft.slaPolicyId}
          onChange={(v) => set({ slaPolicyId: v ?? '' })}
        />
        {props.agents ? (
          <Select
            label={t('advanced.assignee')}
            placeholder={t('advanced.searchAssignee')}
            searchable
            data={[{ value: '', label: t('advanced.allAssignees') }, ...props.agents.map((a) => ({ value: a.user_id ?? a.id, label: agentName(a) }))]}
            value={draft.assigneeId}
            onChange={(v) => set({ assigneeId: v ?? '' })}
          />
        ) : null}
        <Stack gap="xs">
          <Group justify="space-between">
            <Text fw={500} size="sm">
              {t('advanced.fields')}
            </Text>
            <Button size="xs" variant="light" onClick={() => set({ fieldRows: [...rows, { fieldId: '', value: '' }] })}>
              {t('advanced.add')}
            </Button>
          </Group>
          {rows.map((row, i) => (
            <Group key={i} wrap="nowrap" align="flex-end">
              <Select
                aria-label={t('advanced.selectField')}
                placeholder={t('advanced.selectField')}
                searchable
                data={[{ value: '', label: t('advanced.none') }, ...props.fields.map((f) => ({ value: f.id, label: f.label }))]}
                value={row.fieldId}
                onChange={(v) => setRow(i, { fieldId: v ?? '' })}
                style={{ flex: 1 }}
              />
              <ValueControl field={fieldById.get(row.fieldId)} value={row.value} onChange={(v) => setRow(i, { value: v })} />
              <ActionIcon
                variant="subtle"
                aria-label={t('advanced.removeRow')}
                disabled={rows.length === 1}
                onClick={() => set({ fieldRows: rows.filter((_, at) => at !== i) })}
              >
                <IconTrash size={16} />
              </ActionIcon>
            </Group>
          ))}
        </Stack>
        <Checkbox
          label={t('advanced.mine')}
          description={t('advanced.mineHint')}
          checked={draft.mySlaBreaches}
          onChange={(e) => set({ mySlaBreaches: e.currentTarget.checked })}
        />
        {draft.slaNearing ? <Text size="sm">{t('advanced.nearing', { count: draft.slaNearingMinutes })}</Text> : null}
        <Group justify="flex-end">
          <Button variant="default" onClick={props.onClear}>
            {t('advanced.clear')}
          </Button>
          <Button onClick={() => props.onApply({ ...draft, fieldRows: rows })}>{t('advanced.apply')}</Button>
        </Group>
      </Stack>
    </Modal>
  )
}
