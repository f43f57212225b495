import { SimpleGrid } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import { SectionCard, serviceData, serviceKey, useT } from '../../core'
import { customFieldsApi } from '../api'
import type { CustomFieldDefinition, CustomFieldEntity } from '../model/custom-fields'
import { CustomFieldInput } from './custom-field-input'
import { AREA } from './directory-list-page'

/** The active definitions of an entity, in the service's order; a failure leaves the form without the section. */
export function useActiveFields(nickname: string, entity: CustomFieldEntity) {
  const q = useQuery({
    queryKey: serviceKey(nickname, AREA, 'activeFields', { entity }),
    queryFn: async () =>
      (await serviceData<{ data: CustomFieldDefinition[] }>(() => customFieldsApi.active(nickname, { entity_type: entity }), '')).data ?? [],
  })
  return q.data ?? []
}

/** Each field shows its default until changed. */
export function valueOf(fields: CustomFieldDefinition[], values: Readonly<Record<string, string>>, id: string): string {
  return values[id] ?? fields.find((f) => f.id === id)?.default_value ?? ''
}

export function currentValues(fields: CustomFieldDefinition[], values: Readonly<Record<string, string>>): Record<string, string> {
  return Object.fromEntries(fields.map((f) => [f.id, valueOf(fields, values, f.id)]))
}

export function CustomValuesSection({
  fields,
  values,
  onChange,
}: {
  fields: CustomFieldDefinition[]
  values: Readonly<Record<string, string>>
  onChange: (id: string, value: string) => void
}) {
  const t = useT('directory')
  if (fields.length === 0) return null
  return (
    <SectionCard title={t('values.section')}>
      <SimpleGrid cols={{ base: 1, sm: 2 }}>
        {fields.map((f) => (
          <CustomFieldInput key={f.id} field={f} value={valueOf(fields, values, f.id)} onChange={(v) => onChange(f.id, v)} />
        ))}
      </SimpleGrid>
    </SectionCard>
  )
}
