import { Checkbox, Fieldset, Stack, Text } from '@mantine/core'
import { useT } from '../../../core'
import { SCOPE_CATALOGUE, SCOPE_GROUPS } from '../../model/api-tokens'

/** One block per group; `ticked` keeps the order the boxes were ticked in. */
export function ScopePicker({ ticked, onChange, legend }: { ticked: string[]; onChange: (next: string[]) => void; legend?: string }) {
  const t = useT('integrations')
  const toggle = (id: string, on: boolean) => onChange(on ? [...ticked.filter((s) => s !== id), id] : ticked.filter((s) => s !== id))
  return (
    <Fieldset legend={legend ?? t('tokens.permissions')}>
      <Text size="sm" c="dimmed" mb="sm">
        {t('tokens.permissionsHint')}
      </Text>
      <Stack gap="md">
        {SCOPE_GROUPS.map((group) => (
          <div key={group} role="group" aria-label={t(`scope.group.${group}`)}>
            <Text fw={600} size="sm" mb={4}>
              {t(`scope.group.${group}`)}
            </Text>
            <Stack gap={6}>
              {SCOPE_CATALOGUE.filter((s) => s.group === group).map((s) => (
                <Checkbox
                  key={s.id}
                  checked={ticked.includes(s.id)}
                  onChange={(e) => toggle(s.id, e.currentTarget.checked)}
                  label={t(s.label)}
                  description={
                    <>
                      {t(s.description)} <code>{s.id}</code>
                    </>
                  }
                  data-scope={s.id}
                />
              ))}
            </Stack>
          </div>
        ))}
      </Stack>
    </Fieldset>
  )
}
