import { Checkbox, NumberInput, Select, Stack, Text, Textarea, TextInput } from '@mantine/core'
import { useT } from '../../core'
import type { CustomFieldDefinition } from '../model/custom-fields'

/** The value editor of one custom field, by its type; values are always text. */
export function CustomFieldInput({ field, value, onChange }: { field: CustomFieldDefinition; value: string; onChange: (v: string) => void }) {
  const t = useT('directory')
  const label = `${field.label}${field.is_required ? ' *' : ''}`
  const common = { label, placeholder: field.placeholder || undefined, description: field.tooltip || undefined }
  const options = (field.options ?? [])
    .map((o) => (typeof o === 'string' ? { value: o, label: o, is_active: true } : o))
    .filter((o) => o.is_active !== false)
    .map((o) => ({ value: String(o.value), label: String(o.label ?? o.value) }))
  switch (field.field_type) {
    case 'multi_line':
      return <Textarea {...common} rows={3} value={value} onChange={(e) => onChange(e.currentTarget.value)} />
    case 'number':
    case 'decimal':
      return <NumberInput {...common} value={value} onChange={(v) => onChange(String(v))} />
    case 'date':
    case 'datetime':
      return (
        <TextInput
          {...common}
          type={field.field_type === 'date' ? 'date' : 'datetime-local'}
          value={value}
          onChange={(e) => onChange(e.currentTarget.value)}
        />
      )
    case 'checkbox':
      return (
        <Checkbox
          label={field.placeholder || t('values.yes')}
          checked={value === 'true'}
          onChange={(e) => onChange(e.currentTarget.checked ? 'true' : 'false')}
        />
      )
    case 'select':
    case 'radio':
      return (
        <Select
          {...common}
          placeholder={field.placeholder || t('values.selectOption')}
          data={options}
          value={value || null}
          onChange={(v) => onChange(v ?? '')}
          clearable
        />
      )
    case 'multi_select': {
      const chosen = value ? value.split(',') : []
      return (
        <Stack gap={4}>
          <Text size="sm">{label}</Text>
          {options.map((o) => (
            <Checkbox
              key={o.value}
              label={o.label}
              checked={chosen.includes(o.value)}
              onChange={(e) => onChange((e.currentTarget.checked ? [...chosen, o.value] : chosen.filter((c) => c !== o.value)).join(','))}
            />
          ))}
        </Stack>
      )
    }
    default:
      return (
        <TextInput
          {...common}
          type={field.field_type === 'email' ? 'email' : field.field_type === 'url' ? 'url' : 'text'}
          value={value}
          onChange={(e) => onChange(e.currentTarget.value)}
        />
      )
  }
}
