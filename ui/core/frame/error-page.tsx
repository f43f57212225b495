import './base.css'
import { Button, Group, Stack, Text, Title } from '@mantine/core'
import { isRouteErrorResponse, useNavigate, useRouteError } from 'react-router'
import { useT } from '../i18n/language'

function describe(error: unknown): { status: number; message: string | null } {
  if (isRouteErrorResponse(error)) {
    // The router's own answers (no route matches) carry a developer's text, not the user's.
    const data: unknown = 'internal' in error && error.internal ? null : error.data
    const message = typeof data === 'string' && data ? data : null
    return { status: error.status, message }
  }
  return { status: 500, message: error instanceof Error && error.message ? error.message : null }
}

export function ErrorPage() {
  const t = useT()
  const navigate = useNavigate()
  const { status, message } = describe(useRouteError())
  const notFound = status === 404
  return (
    <Stack className="error-page" align="center" gap="sm">
      <Text className="error-status" aria-hidden="true" fw={800} c="dimmed">
        {status}
      </Text>
      <Title order={1} size="h2">
        {notFound ? t('error.notFound') : t('error.failed')}
      </Title>
      <Text role="alert">{message ?? (notFound ? t('error.notFoundDetail') : t('error.failedDetail'))}</Text>
      <Group mt="md">
        <Button variant="default" onClick={() => void navigate(-1)}>
          {t('error.back')}
        </Button>
        <Button onClick={() => void navigate('/')}>{t('error.home')}</Button>
      </Group>
    </Stack>
  )
}
