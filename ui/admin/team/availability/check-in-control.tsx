import { Group, Switch, Text, Tooltip } from '@mantine/core'
import { notificationCentre, useT } from '../../../core'
import { checkInLine } from './availability-rules'
import { availabilityStore } from './availability-store'
import { useAvailability } from './use-availability'
import './check-in.css'

function shown(state: ReturnType<typeof useAvailability>): boolean {
  return state.loaded && !state.unsupported
}

// In the account menu: the switch, a dot and the line that says what checking in means.
export function CheckInControl() {
  const t = useT('team')
  const state = useAvailability()
  if (!shown(state)) return null
  const toggle = async (next: boolean) => {
    const ok = await availabilityStore.set(next, 'manual')
    if (!ok) notificationCentre.shortToast(t('checkIn.failed'), 'error')
  }
  return (
    <div className="check-in" data-available={state.available ? 'true' : 'false'}>
      <Group gap="xs" wrap="nowrap" justify="space-between">
        <Group gap={6} wrap="nowrap">
          <span className={state.available ? 'check-in-dot is-in' : 'check-in-dot'} aria-hidden="true" />
          <Text size="sm" fw={600}>
            {state.available ? t('checkIn.in') : t('checkIn.away')}
          </Text>
        </Group>
        <Switch
          size="sm"
          aria-label={t('checkIn.switch')}
          checked={state.available}
          disabled={state.saving}
          onChange={(e) => void toggle(e.currentTarget.checked)}
        />
      </Group>
      <Text size="xs" c="dimmed">
        {t(checkInLine(state))}
      </Text>
    </div>
  )
}

// On the account button: the same dot, with its hover text.
export function CheckInBadge() {
  const t = useT('team')
  const state = useAvailability()
  if (!shown(state)) return null
  const label = state.available ? t('checkIn.in') : t('checkIn.away')
  return (
    <Tooltip label={label}>
      <span className={state.available ? 'check-in-dot check-in-badge is-in' : 'check-in-dot check-in-badge'} title={label} />
    </Tooltip>
  )
}
