import { Avatar, Button, Group, Stack, Text } from '@mantine/core'
import { useEffect, useState } from 'react'
import { useParams } from 'react-router'
import {
  applicationVersion,
  checkForUpdate,
  insideHost,
  navigate,
  openExternalUrl,
  plainAddress,
  platformKind,
  UserText,
  useLanguage,
  useT,
  Verbatim,
  type UpdateCheckOutcome,
} from '../../core'
import { reviewPageUrl, supportSettings } from '../model/support-settings'
import { ProfilePage, Row, Section } from './profile-page'
import { useClaims } from './use-claims'

function useVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null)
  useEffect(() => {
    let live = true
    void applicationVersion().then((v) => live && setVersion(v.build ? `${v.version} (${v.build})` : v.version))
    return () => {
      live = false
    }
  }, [])
  return version
}

function UpdateRow() {
  const t = useT('profile')
  const [state, setState] = useState<UpdateCheckOutcome | 'checking' | null>(null)
  const check = async () => {
    setState('checking')
    setState(await checkForUpdate())
  }
  const subtitle =
    state === 'checking'
      ? t('hub.updateChecking')
      : state?.status === 'current' || state?.status === 'unsupported'
        ? t('hub.updateNone')
        : state?.status === 'update'
          ? t('hub.updateAvailable', { version: state.update.version })
          : state?.status === 'error'
            ? t('hub.updateFailed')
            : undefined
  const right =
    state !== null && state !== 'checking' && state.status === 'update' ? (
      <Button size="xs" onClick={() => void state.install(() => undefined)}>
        {t('hub.updateInstall')}
      </Button>
    ) : undefined
  return <Row title={t('hub.checkUpdates')} subtitle={subtitle} onClick={state === 'checking' ? undefined : () => void check()} right={right} />
}

async function share(text: string, url: string): Promise<void> {
  if (typeof navigator.share === 'function') {
    try {
      await navigator.share({ title: 'Quelt Desk', text, url })
      return
    } catch {
      // Dismissed, or not allowed here: the page itself is the fallback.
    }
  }
  await openExternalUrl(url)
}

export function ProfileHub() {
  const t = useT('profile')
  const { nickname = '' } = useParams()
  const who = useClaims()
  const language = useLanguage()
  const version = useVersion()
  const settings = supportSettings()
  const go = (path: string) => () => void navigate(`/${nickname}/${path}`)
  return (
    <ProfilePage title={t('page.profile')} back={false}>
      <Group gap="md" wrap="nowrap">
        <Avatar radius="xl" size={56} color="indigo">
          {who.letter}
        </Avatar>
        <Stack gap={0} style={{ minWidth: 0 }}>
          <Text fw={600}>
            <UserText>{who.name}</UserText>
          </Text>
          {who.email && (
            <Text size="sm" c="dimmed">
              <UserText>{plainAddress(who.email)}</UserText>
            </Text>
          )}
        </Stack>
      </Group>
      <Section title={t('hub.profile')}>
        <Row title={t('hub.editProfile')} subtitle={t('hub.editProfileSub')} onClick={go('profile/edit-profile')} />
        <Row title={t('hub.changeAvatar')} subtitle={t('hub.changeAvatarSub')} onClick={go('profile/change-avatar')} />
      </Section>
      <Section title={t('hub.security')}>
        <Row title={t('hub.changePassword')} subtitle={t('hub.changePasswordSub')} onClick={go('profile/change-password')} />
        <Row title={t('hub.deleteAccount')} subtitle={t('hub.deleteAccountSub')} danger onClick={go('profile/delete-account')} />
      </Section>
      <Section title={t('hub.preferences')}>
        <Row title={t('hub.notifications')} subtitle={t('hub.notificationsSub')} onClick={go('profile/notifications')} />
        <Row title={t('hub.language')} subtitle={t(`core:lang.${language}`)} onClick={go('profile/language')} />
      </Section>
      <Section title={t('hub.support')}>
        <Row title={t('hub.help')} onClick={go('help-support')} />
        <Row title={t('hub.contact')} onClick={go('contact-us')} />
        <Row title={t('hub.privacy')} onClick={() => void openExternalUrl(settings.privacyUrl)} />
        <Row title={t('hub.terms')} onClick={() => void openExternalUrl(settings.termsUrl)} />
        <Row title={t('hub.rate')} onClick={() => void openExternalUrl(reviewPageUrl(settings, platformKind()))} />
        <Row title={t('hub.share')} onClick={() => void share(t('hub.shareText'), settings.website)} />
      </Section>
      <Section title={t('hub.about')}>
        <Row title={t('hub.version')} subtitle={version ?? '—'} />
        <Row title={t('hub.installedAs')} subtitle={platformKind() === 'Web' ? t('help.platformWeb') : <Verbatim>{platformKind()}</Verbatim>} />
        {insideHost() && <UpdateRow />}
      </Section>
    </ProfilePage>
  )
}
