import { Group, Paper, Text, Title } from '@mantine/core'
import type { ReactNode } from 'react'

// One dashboard card: a region named by its heading.
export function DashboardCard({
  id,
  title,
  line,
  aside,
  children,
}: {
  id: string
  title: string
  line?: string
  aside?: ReactNode
  children: ReactNode
}) {
  return (
    <Paper withBorder radius="md" p="md" component="section" aria-labelledby={id} className="dash-card">
      <Group justify="space-between" align="flex-start" wrap="nowrap" mb="sm" gap="sm">
        <div className="dash-card-head">
          <Title order={2} size="h4" id={id}>
            {title}
          </Title>
          {line ? (
            <Text size="sm" c="dimmed">
              {line}
            </Text>
          ) : null}
        </div>
        {aside}
      </Group>
      {children}
    </Paper>
  )
}
