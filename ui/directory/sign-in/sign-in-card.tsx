import { Paper, Stack, Text, Title } from '@mantine/core'
import type { ReactNode } from 'react'
import { useT } from '../../core'
import '../i18n'
import './sign-in.css'

interface Props {
  heading: string
  text?: ReactNode
  alert?: string | null
  /** Shown above the heading (a spinner while work goes on). */
  before?: ReactNode
  children?: ReactNode
}

// The one card every sign-in step shows, announced as it changes.
export function SignInCard({ heading, text, alert, before, children }: Props) {
  const t = useT('directory')
  return (
    <main className="sign-in-page">
      <Paper component="section" className="sign-in-card" aria-live="polite" withBorder radius="lg" p="xl" shadow="sm">
        <Stack align="center" gap="md" ta="center">
          <img className="sign-in-logo" src="/favicon.svg" alt={t('signin.logo')} />
          {before}
          <Title order={1} size="h3">
            {heading}
          </Title>
          {text ? <Text c="dimmed">{text}</Text> : null}
          {alert ? (
            <Text role="alert" c="red.8">
              {alert}
            </Text>
          ) : null}
          {children}
        </Stack>
      </Paper>
    </main>
  )
}
