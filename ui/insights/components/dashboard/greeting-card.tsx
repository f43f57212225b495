import { Badge, Group, Paper, Text, Title } from '@mantine/core'
import { accessToken, formatDateTime, tokenClaims, UserText, useT } from '../../../core'
import type { Dashboard } from '../../model/insights'
import { greeting, nameFromClaims } from '../../model/dashboard-rules'

export function GreetingCard({ data, now }: { data: Dashboard; now: Date }) {
  const t = useT('insights')
  const name = nameFromClaims(tokenClaims(accessToken()))
  const hello = greeting(now.getHours())
  const chips = [
    t('chip.assigned', { count: data.my_work?.assigned_to_me ?? 0 }),
    t('chip.unread', { count: data.my_work?.unread ?? 0 }),
    t('chip.high', { count: data.need_attention?.high_priority ?? 0 }),
    t('chip.sla', { count: data.need_attention?.sla_nearing_breach ?? 0 }),
  ]
  return (
    <Paper withBorder radius="md" p="md" className="dash-card dash-greeting">
      <Text size="sm" c="dimmed">
        {formatDateTime(now, { weekday: 'long', month: 'long', day: 'numeric' })}
      </Text>
      <Title order={1} size="h2" my={4}>
        {name ? (
          <>
            {hello}
            {t('greeting.separator')}
            <UserText>{name}</UserText>
          </>
        ) : (
          hello
        )}
      </Title>
      <Group gap="xs" component="ul" className="dash-chips">
        {chips.map((chip) => (
          <li key={chip}>
            <Badge variant="light" color="indigo" radius="sm" size="lg" tt="none" className="q-chip">
              {chip}
            </Badge>
          </li>
        ))}
      </Group>
    </Paper>
  )
}
