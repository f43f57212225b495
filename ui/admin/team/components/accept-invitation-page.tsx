import { Alert, Button, Paper, Stack, Text, Title } from '@mantine/core'
import { useState } from 'react'
import { useNavigate, useSearchParams } from 'react-router'
import { accessToken, accessTokenRequest, authUrl, useT } from '../../../core'

// Where the invitation mail leads: the signed-in invitee accepts, then picks the workspace as usual.
export function AcceptInvitationPage() {
  const t = useT('team')
  const navigate = useNavigate()
  const [params] = useSearchParams()
  const token = params.get('token')?.trim() ?? ''
  const [error, setError] = useState('')
  const [busy, setBusy] = useState(false)
  const accept = async () => {
    if (!accessToken()) return void navigate('/login')
    setBusy(true)
    try {
      const res = await accessTokenRequest(`${authUrl()}/api/invitations/accept`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
        body: JSON.stringify({ token }),
      })
      const body = (await res.json().catch(() => null)) as { message?: string } | null
      if (res.ok) return void navigate('/', { replace: true })
      setError(body?.message || t('common.wrong'))
    } catch {
      setError(t('common.wrong'))
    } finally {
      setBusy(false)
    }
  }
  return (
    <Stack align="center" p="xl">
      <Paper withBorder p="lg" maw={480}>
        <Stack>
          <Title order={3}>{t('invite.title')}</Title>
          {token ? <Text>{t('invite.text')}</Text> : <Text c="red">{t('invite.missing')}</Text>}
          {error ? (
            <Alert color="red" role="alert">
              {error}
            </Alert>
          ) : null}
          <Button disabled={!token || busy} onClick={() => void accept()}>
            {t('invite.accept')}
          </Button>
        </Stack>
      </Paper>
    </Stack>
  )
}
