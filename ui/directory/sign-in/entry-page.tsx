import { Avatar, Box, Button, Container, Group, List, Stack, Text, Title } from '@mantine/core'
import { useEffect, useState } from 'react'
import { useNavigate } from 'react-router'
import {
  accountApi,
  clearTokens,
  currentUser,
  HostVersion,
  listWorkspaces,
  saveWorkspaceRecord,
  setCurrentUser,
  tokens,
  UserText,
  userOrClaims,
  useT,
  type UserRecord,
} from '../../core'
import '../i18n'
import './sign-in.css'
import { chooseWorkspace, entryName, initials, rememberedWorkspaceId } from './entry-model'
import { dashboardPath } from './open-workspace'

interface ShownUser {
  name: string
  email: string
  avatar: string
}

function shownFrom(person: Partial<UserRecord> | null): ShownUser | null {
  if (!tokens()) return null
  const email = typeof person?.email === 'string' ? person.email : ''
  return { name: entryName(person), email, avatar: typeof person?.avatar_url === 'string' ? person.avatar_url : '' }
}

const PROFILE_FIELDS = ['id', 'first_name', 'last_name', 'username', 'email', 'avatar_url'] as const

async function refreshedUser(): Promise<Partial<UserRecord> | null> {
  const response = await accountApi.profile({ onSignInEnded: clearTokens })
  if (!response.ok) return userOrClaims()
  const body: unknown = await response.json().catch(() => null)
  const wrapped = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {}
  const source = (wrapped['data'] ?? wrapped) as Record<string, unknown>
  const merged: Record<string, unknown> = { ...(currentUser() ?? {}) }
  for (const key of PROFILE_FIELDS) if (key in source) merged[key] = source[key]
  setCurrentUser(merged as UserRecord)
  return merged as Partial<UserRecord>
}

function useEntryUser(): ShownUser | null {
  const [shown, setShown] = useState<ShownUser | null>(() => shownFrom(userOrClaims()))
  useEffect(() => {
    if (!tokens()) return
    let live = true
    refreshedUser().then(
      (person) => live && setShown(shownFrom(person)),
      () => live && setShown(shownFrom(userOrClaims())),
    )
    return () => {
      live = false
    }
  }, [])
  return shown
}

function useEnterWorkspace(): { busy: boolean; enter: () => void } {
  const navigate = useNavigate()
  const [busy, setBusy] = useState(false)
  const enter = () => {
    if (!tokens()) {
      void navigate('/login')
      return
    }
    setBusy(true)
    void (async () => {
      try {
        const chosen = chooseWorkspace((await listWorkspaces()) ?? [], rememberedWorkspaceId(localStorage))
        if (!chosen?.nick_name) {
          await navigate('/organization/create')
          return
        }
        saveWorkspaceRecord(chosen)
        await navigate(dashboardPath(chosen.nick_name))
      } catch {
        await navigate('/login')
      } finally {
        setBusy(false)
      }
    })()
  }
  return { busy, enter }
}

function UserBadge({ user }: { user: ShownUser }) {
  return (
    <Group gap="xs" wrap="nowrap" title={user.email}>
      <Avatar src={user.avatar || null} radius="xl" size="md" alt="">
        {initials(user.name)}
      </Avatar>
      <Text size="sm" fw={500}>
        <UserText>{user.name}</UserText>
      </Text>
    </Group>
  )
}

export function EntryPage() {
  const t = useT('directory')
  const navigate = useNavigate()
  const user = useEntryUser()
  const { busy, enter } = useEnterWorkspace()
  return (
    <>
      <Group component="header" className="entry-header" justify="space-between" wrap="nowrap">
        <Text fw={700} size="lg">
          Quelt Desk
        </Text>
        <Group component="nav" gap="sm" aria-label={t('signin.account')} wrap="nowrap">
          {user ? (
            <>
              <UserBadge user={user} />
              <Button onClick={enter} loading={busy} loaderProps={{ 'aria-label': t('signin.loading') }}>
                {t('signin.goToDashboard')}
              </Button>
            </>
          ) : (
            <>
              <Button variant="default" onClick={() => void navigate('/login')}>
                {t('signin.signIn')}
              </Button>
              <Button onClick={enter} loading={busy} loaderProps={{ 'aria-label': t('signin.wait') }}>
                {t('signin.getStarted')}
              </Button>
            </>
          )}
        </Group>
      </Group>
      <Container component="main" size="md" py="xl" className="entry-main">
        <Stack gap="md" align="flex-start">
          <Title order={1}>{t('signin.headline')}</Title>
          <Text size="lg" c="dimmed">
            {t('signin.lead')}
          </Text>
          <List spacing="xs">
            <List.Item>{t('signin.point.inbox')}</List.Item>
            <List.Item>{t('signin.point.directory')}</List.Item>
            <List.Item>{t('signin.point.reports')}</List.Item>
          </List>
          <Button size="md" onClick={enter} loading={busy} loaderProps={{ 'aria-label': t('signin.wait') }}>
            {t('signin.getStartedNow')}
          </Button>
          {!user && (
            <Group gap="sm">
              <Button variant="default" onClick={() => void navigate('/signup')}>
                {t('signin.createAccount')}
              </Button>
              <Button variant="subtle" onClick={() => void navigate('/forgot-password')}>
                {t('signin.forgotPassword')}
              </Button>
            </Group>
          )}
        </Stack>
      </Container>
      <Box component="footer" className="entry-footer">
        <Text size="sm">Quelt Desk</Text>
        <HostVersion />
      </Box>
    </>
  )
}
