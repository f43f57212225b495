import { Card, Group, Title, Text, type TitleOrder } from '@mantine/core'
import type { ReactNode } from 'react'

export interface SectionCardProps {
  title: ReactNode
  text?: ReactNode
  /** The section's own control beside its heading (add, refresh, …). */
  action?: ReactNode
  order?: TitleOrder
  children: ReactNode
}

/** A bordered section headed by its title, a dimmed line under it and an optional control on the right. */
export function SectionCard({ title, text, action, order = 4, children }: SectionCardProps) {
  return (
    <Card withBorder>
      <Group justify="space-between" mb="sm" wrap="nowrap" align="flex-start">
        <div>
          <Title order={order}>{title}</Title>
          {text ? (
            <Text size="sm" c="dimmed">
              {text}
            </Text>
          ) : null}
        </div>
        {action}
      </Group>
      {children}
    </Card>
  )
}
