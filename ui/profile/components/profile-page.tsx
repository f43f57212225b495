import { ActionIcon, Card, Group, Stack, Text, Title, UnstyledButton } from '@mantine/core'
import { IconArrowLeft, IconChevronRight } from '@tabler/icons-react'
import type { ReactNode } from 'react'
import { useParams } from 'react-router'
import { navigate, useT } from '../../core'

/** Back one step when this window has somewhere to go back to, else to the account page. */
export function goBack(nickname: string): void {
  if (window.history.length > 1 && (window.history.state as { idx?: number } | null)?.idx) window.history.back()
  else void navigate(`/${nickname}/account`)
}

export function ProfilePage({ title, children, back = true }: { title: string; children: ReactNode; back?: boolean }) {
  const t = useT('profile')
  const { nickname = '' } = useParams()
  return (
    <Stack gap="md" maw={720} mx="auto" p="md" w="100%">
      <Group gap="xs" wrap="nowrap">
        {back && (
          <ActionIcon variant="subtle" aria-label={t('common.back')} title={t('common.back')} onClick={() => goBack(nickname)}>
            <IconArrowLeft size={18} />
          </ActionIcon>
        )}
        <Title order={1} size="h3">
          {title}
        </Title>
      </Group>
      {children}
    </Stack>
  )
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card withBorder radius="md" p={0} component="section" aria-label={title}>
      <Text fw={600} size="sm" c="dimmed" px="md" pt="sm" pb={4} tt="uppercase">
        {title}
      </Text>
      <Stack gap={0}>{children}</Stack>
    </Card>
  )
}

interface RowProps {
  title: string
  subtitle?: ReactNode
  onClick?: () => void
  danger?: boolean
  icon?: ReactNode
  right?: ReactNode
}

// A row of a section; with an action it is a button.
export function Row({ title, subtitle, onClick, danger, icon, right }: RowProps) {
  const body = (
    <Group justify="space-between" wrap="nowrap" px="md" py="sm" gap="sm">
      <Group gap="sm" wrap="nowrap" style={{ minWidth: 0 }}>
        {icon}
        <Stack gap={0} style={{ minWidth: 0 }}>
          <Text size="sm" fw={500} c={danger ? 'red' : undefined}>
            {title}
          </Text>
          {subtitle !== undefined && (
            <Text size="xs" c="dimmed" style={{ whiteSpace: 'pre-line' }}>
              {subtitle}
            </Text>
          )}
        </Stack>
      </Group>
      {right ?? (onClick ? <IconChevronRight size={16} aria-hidden="true" /> : null)}
    </Group>
  )
  if (!onClick) return <div>{body}</div>
  return (
    <UnstyledButton onClick={onClick} style={{ display: 'block', width: '100%' }}>
      {body}
    </UnstyledButton>
  )
}
