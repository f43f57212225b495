import {
  ActionIcon,
  Badge,
  Button,
  Card,
  Checkbox,
  ColorInput,
  Group,
  Modal,
  Select,
  Stack,
  Switch,
  Text,
  TextInput,
  Title,
  Tooltip,
} from '@mantine/core'
import { IconPencil, IconTrash, IconX } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { useParams } from 'react-router'
import { confirm, notificationCentre, serviceData, serviceKey, useT } from '../../core'
import { customFieldsApi } from '../api'
import type { CustomFieldDefinition, CustomFieldEntity, FieldOption } from '../model/custom-fields'
import { AREA } from './directory-list-page'

const TYPES = ['text', 'number', 'date', 'select', 'multi_select', 'radio', 'checkbox'] as const
const OPTION_TYPES = new Set(['select', 'multi_select', 'radio'])
const NEW_COLOUR = '#6b7280'

/** "Very High" → "very_high". */
export function optionValue(label: string): string {
  return label.trim().toLowerCase().replace(/\s+/g, '_')
}

/** Options as objects whatever the definition held; plain texts have no colour. */
export function optionsOf(field: Pick<CustomFieldDefinition, 'options'>): FieldOption[] {
  return (field.options ?? []).map((o) => (typeof o === 'string' ? { label: o, value: optionValue(o), color: '', is_active: true } : o))
}

interface Draft {
  id?: string
  name: string
  label: string
  field_type: string
  placeholder: string
  is_required: boolean
  options: FieldOption[]
}

const EMPTY: Draft = { name: '', label: '', field_type: 'text', placeholder: '', is_required: false, options: [] }

/** The definitions of one kind of record: list, activity, and the add/edit dialog. */
export function CustomFieldsEditor({ entity }: { entity: CustomFieldEntity }) {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const client = useQueryClient()
  const key = serviceKey(nickname, AREA, 'custom-fields', { entity })
  const fields = useQuery({
    queryKey: key,
    queryFn: async () =>
      (await serviceData<{ data: CustomFieldDefinition[] }>(() => customFieldsApi.getAll(nickname, { entity_type: entity }), '')).data,
  })
  const [draft, setDraft] = useState<Draft | null>(null)
  const [option, setOption] = useState({ label: '', color: NEW_COLOUR })
  const reload = () => client.invalidateQueries({ queryKey: key })

  const addOption = () => {
    const label = option.label.trim()
    if (!label || !draft) return
    setDraft({ ...draft, options: [...draft.options, { label, value: optionValue(label), color: option.color, is_active: true }] })
    setOption({ label: '', color: NEW_COLOUR })
  }
  const save = async () => {
    if (!draft) return
    const body = {
      name: draft.name,
      label: draft.label,
      field_type: draft.field_type,
      placeholder: draft.placeholder,
      is_required: draft.is_required,
      entity_type: entity,
      options: OPTION_TYPES.has(draft.field_type)
        ? draft.options.map((o) => ({ label: o.label, value: optionValue(o.label), color: o.color, is_active: true }))
        : [],
    }
    try {
      const res = draft.id
        ? await customFieldsApi.update(nickname, { field_id: draft.id, body: body as never })
        : await customFieldsApi.create(nickname, { body: body as never })
      if (!res.ok) {
        const why = ((await res.json().catch(() => ({}))) as { message?: string }).message
        if (why) notificationCentre.shortToast(why, 'error')
      }
      setDraft(null)
      await reload()
    } catch {
      notificationCentre.shortToast(t('fields.saveFailed'), 'error')
    }
  }
  const remove = async (f: CustomFieldDefinition) => {
    if (!(await confirm(t('fields.deleteConfirm'), { confirmText: t('action.delete'), destructive: true }))) return
    const res = await customFieldsApi.delete(nickname, { field_id: f.id })
    if (!res.ok) {
      const why = ((await res.json().catch(() => ({}))) as { message?: string }).message
      if (why) notificationCentre.shortToast(why, 'error')
    }
    await reload()
  }
  return (
    <Stack>
      <Group justify="space-between">
        <div>
          <Title order={3}>{t('fields.title')}</Title>
          <Text c="dimmed">{t(`fields.subtitle.${entity}`)}</Text>
        </div>
        <Button onClick={() => setDraft(EMPTY)}>{t('fields.add')}</Button>
      </Group>
      {fields.isLoading ? <Text>{t('fields.loading')}</Text> : null}
      {fields.data?.length === 0 ? <Text c="dimmed">{t('fields.empty')}</Text> : null}
      {(fields.data ?? []).map((f) => {
        const options = optionsOf(f)
        return (
          <Card key={f.id} withBorder padding="sm">
            <Group justify="space-between">
              <div>
                <Text fw={600}>{f.label}</Text>
                <Group gap="xs">
                  <Text size="sm" c="dimmed">
                    {f.name}
                  </Text>
                  <Badge variant="light">{f.field_type}</Badge>
                  {options
                    .slice(0, 5)
                    .filter((o) => o.color)
                    .map((o) => (
                      <Tooltip key={o.value} label={o.label}>
                        <span style={{ display: 'inline-block', width: 10, height: 10, borderRadius: 5, background: o.color }} />
                      </Tooltip>
                    ))}
                  {options.length > 5 ? <Text size="xs">+{options.length - 5}</Text> : null}
                </Group>
              </div>
              <Group gap="xs">
                <Switch
                  aria-label={t('fields.active')}
                  checked={f.entry_status === 1}
                  onChange={() => void customFieldsApi.toggle(nickname, { field_id: f.id }).then(reload)}
                />
                <ActionIcon variant="subtle" aria-label={t('action.edit')} onClick={() => setDraft({ ...f, options })}>
                  <IconPencil size={16} />
                </ActionIcon>
                <ActionIcon variant="subtle" color="red" aria-label={t('action.delete')} onClick={() => void remove(f)}>
                  <IconTrash size={16} />
                </ActionIcon>
              </Group>
            </Group>
          </Card>
        )
      })}
      <Modal opened={draft !== null} onClose={() => setDraft(null)} title={t(draft?.id ? 'fields.editTitle' : 'fields.addTitle')}>
        {draft ? (
          <Stack>
            <TextInput
              label={t('fields.name')}
              placeholder="field_name"
              value={draft.name}
              onChange={(e) => setDraft({ ...draft, name: e.currentTarget.value })}
            />
            <TextInput
              label={t('fields.label')}
              placeholder={t('fields.labelPlaceholder')}
              value={draft.label}
              onChange={(e) => setDraft({ ...draft, label: e.currentTarget.value })}
            />
            <Select
              label={t('fields.type')}
              placeholder={t('fields.selectType')}
              data={TYPES.map((ty) => ({ value: ty, label: t(`fields.type.${ty}`) }))}
              value={draft.field_type}
              onChange={(v) => setDraft({ ...draft, field_type: v ?? 'text' })}
            />
            <TextInput
              label={t('fields.placeholder')}
              placeholder={t('fields.optional')}
              value={draft.placeholder}
              onChange={(e) => setDraft({ ...draft, placeholder: e.currentTarget.value })}
            />
            <Checkbox
              label={t('fields.required')}
              checked={draft.is_required}
              onChange={(e) => setDraft({ ...draft, is_required: e.currentTarget.checked })}
            />
            {OPTION_TYPES.has(draft.field_type) ? (
              <Stack gap="xs">
                <Text fw={600}>{t('fields.options')}</Text>
                <Group align="flex-end">
                  <TextInput
                    aria-label={t('fields.optionLabel')}
                    placeholder={t('fields.optionLabel')}
                    value={option.label}
                    onChange={(e) => setOption({ ...option, label: e.currentTarget.value })}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter') {
                        e.preventDefault()
                        addOption()
                      }
                    }}
                  />
                  <Tooltip label={t('fields.pickColour')}>
                    <ColorInput
                      aria-label={t('fields.pickColour')}
                      value={option.color}
                      onChange={(color) => setOption({ ...option, color })}
                      w={120}
                    />
                  </Tooltip>
                  <Button variant="light" onClick={addOption}>
                    {t('action.add')}
                  </Button>
                </Group>
                <Group gap="xs">
                  {draft.options.map((o, i) => (
                    <Badge
                      key={`${o.value}-${i}`}
                      style={o.color ? { background: o.color } : undefined}
                      rightSection={
                        <ActionIcon
                          size="xs"
                          variant="transparent"
                          aria-label={t('action.remove')}
                          onClick={() => setDraft({ ...draft, options: draft.options.filter((_, j) => j !== i) })}
                        >
                          <IconX size={10} />
                        </ActionIcon>
                      }
                    >
                      {o.label}
                    </Badge>
                  ))}
                </Group>
              </Stack>
            ) : null}
            <Group justify="flex-end">
              <Button variant="default" onClick={() => setDraft(null)}>
                {t('action.cancel')}
              </Button>
              <Button onClick={() => void save()}>{t(draft.id ? 'page.update' : 'action.create')}</Button>
            </Group>
          </Stack>
        ) : null}
      </Modal>
    </Stack>
  )
}
