import { Alert, Avatar, Button, FileButton, Group, Stack, Text } from '@mantine/core'
import { useEffect, useState } from 'react'
import { accountApi, currentUser, reducePicture, setCurrentUser, useT, type UserRecord } from '../../core'
import { AVATAR_SENT_MAX, avatarProblem } from '../model/profile-rules'
import { answerOf, str } from './answers'
import { ProfilePage } from './profile-page'
import { useClaims } from './use-claims'

// The stored signed-in user keeps the avatar for the frame; a store that cannot be written is ignored.
function storeAvatar(url: string): void {
  try {
    const user = currentUser()
    if (user) setCurrentUser({ ...user, avatar_url: url } as UserRecord)
  } catch {
    // Shown again after the next profile load.
  }
}

export function ChangeAvatarPage() {
  const t = useT('profile')
  const who = useClaims()
  const [saved, setSaved] = useState('')
  const [pending, setPending] = useState<{ file: File; preview: string } | null>(null)
  const [preparing, setPreparing] = useState(false)
  const [busy, setBusy] = useState<'save' | 'remove' | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [note, setNote] = useState<string | null>(null)

  useEffect(() => {
    let live = true
    void accountApi
      .currentUser()
      .then(answerOf)
      .then((answer) => {
        const data = (answer['data'] ?? {}) as Record<string, unknown>
        if (live) setSaved(str(data['avatar_url'] ?? data['AvatarURL']))
      })
      .catch(() => undefined)
    return () => {
      live = false
    }
  }, [])
  useEffect(
    () => () => {
      if (pending) URL.revokeObjectURL(pending.preview)
    },
    [pending],
  )

  const choose = async (file: File | null) => {
    if (!file) return
    setError(null)
    setNote(null)
    const problem = avatarProblem(file)
    if (problem) {
      setError(t(problem))
      return
    }
    setPreparing(true)
    try {
      const reduced = await reducePicture(file)
      if (reduced.size > AVATAR_SENT_MAX) setError(t('avatar.tooLargeAfter'))
      else setPending({ file: reduced, preview: URL.createObjectURL(reduced) })
    } catch {
      setError(t('avatar.unreadable'))
    } finally {
      setPreparing(false)
    }
  }

  const save = async () => {
    if (!pending) return
    setBusy('save')
    setError(null)
    try {
      const response = await accountApi.uploadAvatar(pending.file)
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] !== true) {
        setError(str(answer['message']) || t('avatar.uploadRefused'))
        return
      }
      const url = str((answer['data'] as Record<string, unknown> | undefined)?.['avatar_url']) || saved
      setSaved(url)
      storeAvatar(url)
      setPending(null)
      setNote(t('avatar.updated'))
    } catch {
      setError(t('avatar.uploadUnreachable'))
    } finally {
      setBusy(null)
    }
  }

  const remove = async () => {
    setBusy('remove')
    setError(null)
    try {
      const response = await accountApi.removeAvatar()
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] !== true) {
        setError(str(answer['message']) || t('avatar.removeRefused'))
        return
      }
      setSaved('')
      storeAvatar('')
      setNote(t('avatar.removed'))
    } catch {
      setError(t('avatar.removeUnreachable'))
    } finally {
      setBusy(null)
    }
  }

  return (
    <ProfilePage title={t('avatar.title')}>
      <Group gap="lg">
        <Avatar src={pending?.preview ?? (saved || null)} size={96} radius="xl" color="indigo" alt="">
          {who.letter}
        </Avatar>
        <Stack gap={4}>
          <Text size="sm" c="dimmed">
            {t('avatar.hint')}
          </Text>
          {pending && <Text size="sm">{pending.file.name}</Text>}
        </Stack>
      </Group>
      {error && (
        <Alert color="red" role="alert">
          {error}
        </Alert>
      )}
      {note && (
        <Alert color="green" role="status">
          {note}
        </Alert>
      )}
      <Group>
        <FileButton onChange={(file) => void choose(file)} accept="image/png,image/jpeg">
          {(props) => (
            <Button variant="default" disabled={preparing} {...props}>
              {preparing ? t('avatar.preparing') : pending ? t('avatar.chooseDifferent') : t('avatar.choose')}
            </Button>
          )}
        </FileButton>
        {pending ? (
          <Button variant="subtle" onClick={() => setPending(null)}>
            {t('common.cancel')}
          </Button>
        ) : (
          saved && (
            <Button variant="subtle" color="red" disabled={busy !== null} onClick={() => void remove()}>
              {busy === 'remove' ? t('avatar.removing') : t('avatar.remove')}
            </Button>
          )
        )}
        <Button disabled={!pending || busy !== null} onClick={() => void save()}>
          {busy === 'save' ? t('avatar.saving') : t('avatar.save')}
        </Button>
      </Group>
    </ProfilePage>
  )
}
