import { Alert, Button, Paper, Stack, Text, Title } from '@mantine/core'
import { useState } from 'react'
import { useLocation, useNavigate, useSearchParams } from 'react-router'
import { accessToken, accessTokenRequest, authUrl, listWorkspaces, useT } from '../../../core'
import { nextQuery, openWorkspace } from '../../../directory'

interface Joined {
  organization_id?: string
}

// Where the invitation mail leads: the invitee signs in (and comes back here), accepts, and lands
// in the workspace they joined.
export function AcceptInvitationPage() {
  const t = useT('team')
  const navigate = useNavigate()
  const location = useLocation()
  const [params] = useSearchParams()
  const token = params.get('token')?.trim() ?? ''
  const [error, setError] = useState('')
  const [busy, setBusy] = useState(false)
  const enter = async (joined: Joined | undefined) => {
    const record = (await listWorkspaces())?.find((w) => w.id === joined?.organization_id)
    if (record?.nick_name) await openWorkspace(record)
    else await navigate('/', { replace: true })
  }
  // Signing in or signing up first both come back here.
  const back = nextQuery(`${location.pathname}${location.search}`)
  const signedIn = Boolean(accessToken())
  const accept = async () => {
    if (!accessToken()) return void navigate(`/login${back}`)
    setBusy(true)
    try {
      const res = await accessTokenRequest(`${authUrl()}/api/invitations/accept`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
        body: JSON.stringify({ token }),
      })
      const body = (await res.json().catch(() => null)) as { message?: string; data?: Joined } | null
      if (res.ok) return void (await enter(body?.data))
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
          {signedIn ? null : (
            <Button variant="default" disabled={!token} onClick={() => void navigate(`/signup${back}`)}>
              {t('invite.signUp')}
            </Button>
          )}
        </Stack>
      </Paper>
    </Stack>
  )
}
