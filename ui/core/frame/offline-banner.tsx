import { Alert, Group, Loader, Text } from '@mantine/core'
import { IconWifiOff } from '@tabler/icons-react'
import { formatTime } from '../i18n/format'
import { useT } from '../i18n/language'
import { useConnection } from '../query/connection'

// While the service cannot be reached the screens keep their last data; this says so.
export function OfflineBanner() {
  const t = useT()
  const { reachable, dataAt } = useConnection()
  if (reachable) return null
  return (
    <Alert
      className="offline-banner"
      color="orange"
      variant="light"
      radius={0}
      role="status"
      data-testid="offline-banner"
      icon={<IconWifiOff size={18} />}
    >
      <Group gap="xs" wrap="nowrap">
        <Text size="sm" fw={600}>
          {t('offline.banner')}
        </Text>
        <Loader size={12} color="orange" aria-hidden="true" />
        {dataAt !== null ? (
          <Text size="sm" c="dimmed">
            {t('offline.since', { time: formatTime(dataAt) })}
          </Text>
        ) : null}
      </Group>
    </Alert>
  )
}
