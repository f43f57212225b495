import { Button, Code, Group, Loader, Paper, Stack, Text, Title } from '@mantine/core'
import type { ReactNode } from 'react'
import { useNavigate, useParams } from 'react-router'
import { useT } from '../i18n/language'
import { allows } from './permissions'
import { usePermissions } from './use-permissions'

function Fact({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <Paper withBorder radius="md" px="md" py="sm">
      <Title order={2} size="h5" mb={4}>
        {heading}
      </Title>
      {children}
    </Paper>
  )
}

function Denied({ nickname, resource, action }: { nickname: string; resource: string; action: string }) {
  const t = useT()
  const navigate = useNavigate()
  const key = `${resource}:${action}`
  return (
    <Stack className="access-denied" gap="sm" component="section" aria-labelledby="access-denied-title">
      <Title order={1} size="h2" id="access-denied-title">
        {t('gate.denied')}
      </Title>
      <Text>{t('gate.deniedText')}</Text>
      <Fact heading={t('gate.required')}>
        <Text size="sm">{t('gate.requiredText')}</Text>
        <Code className="badge" dir="ltr">
          {key}
        </Code>
      </Fact>
      <Fact heading={t('gate.whatToDo')}>
        <Text size="sm">{t('gate.contactAdmin')}</Text>
        <Text size="sm">{t('gate.askGrant', { permission: `\u2068${key}\u2069` })}</Text>
      </Fact>
      <Fact heading={t('gate.resource')}>
        <Code dir="ltr">{resource}</Code>
        <Text size="sm" c="dimmed">
          {t('gate.sectionRequested')}
        </Text>
      </Fact>
      <Fact heading={t('gate.action')}>
        <Code dir="ltr">{action}</Code>
        <Text size="sm" c="dimmed">
          {t('gate.permissionNeeded')}
        </Text>
      </Fact>
      <Group justify="flex-end" mt="sm">
        <Button variant="default" onClick={() => void navigate(-1)}>
          {t('gate.back')}
        </Button>
        <Button onClick={() => void navigate(`/${nickname}/dashboard`)}>{t('gate.dashboard')}</Button>
      </Group>
    </Stack>
  )
}

interface GateProps {
  resource: string
  action?: string
  /** The settings pages deny with their own shorter text. */
  settings?: boolean
  children: ReactNode
}

export function PermissionGate({ resource, action = 'read', settings = false, children }: GateProps) {
  const t = useT()
  const { nickname = '' } = useParams()
  const state = usePermissions(nickname)
  if (state.kind === 'pending') return <Loader size="sm" role="status" aria-label={t('gate.checking')} />
  if (allows(state.set, resource, action)) return <>{children}</>
  if (settings) {
    return (
      <Stack className="access-denied" gap="sm" component="section" aria-labelledby="access-denied-title">
        <Title order={1} size="h2" id="access-denied-title">
          {t('gate.denied')}
        </Title>
        <Text>{t('gate.deniedSettings')}</Text>
      </Stack>
    )
  }
  return <Denied nickname={nickname} resource={resource} action={action} />
}
