import { Alert, Anchor, Button, Card, Checkbox, List, PasswordInput, Stack, Text, TextInput, Title } from '@mantine/core'
import { useState, type FormEvent } from 'react'
import { accountApi, confirm, Fill, openExternalUrl, signOut, UserText, useLanguage, useT, Verbatim } from '../../core'
import { canDelete, deleteRefusalPlace, sameEmail } from '../model/profile-rules'
import { supportSettings } from '../model/support-settings'
import { answerOf, str } from './answers'
import { ProfilePage } from './profile-page'
import { useClaims } from './use-claims'

type Place = 'email' | 'password' | 'form'

function ClosedCard({ purgeAfter }: { purgeAfter: string | null }) {
  const t = useT('profile')
  const language = useLanguage()
  const date =
    purgeAfter && !Number.isNaN(Date.parse(purgeAfter))
      ? new Date(purgeAfter).toLocaleDateString(language, { day: 'numeric', month: 'long', year: 'numeric' })
      : null
  return (
    <Card withBorder radius="md" p="lg">
      <Stack gap="sm">
        <Title order={2} size="h4">
          {t('delete.closed')}
        </Title>
        <Text size="sm">{t('delete.signedOut')}</Text>
        <Text size="sm" fw={600}>
          {date ? t('delete.until', { date }) : t('delete.thirtyDays')}
        </Text>
        <Text size="sm">{t('delete.nothingYet')}</Text>
        <Anchor component="button" type="button" size="sm" onClick={() => void openExternalUrl(supportSettings().dataDeletionUrl)}>
          {t('delete.whatIsDeleted')}
        </Anchor>
        <Button onClick={() => void signOut()}>{t('delete.done')}</Button>
      </Stack>
    </Card>
  )
}

export function DeleteAccountPage() {
  const t = useT('profile')
  const { email: accountEmail } = useClaims()
  const [typed, setTyped] = useState('')
  const [password, setPassword] = useState('')
  const [ticked, setTicked] = useState(false)
  const [busy, setBusy] = useState(false)
  const [messages, setMessages] = useState<Partial<Record<Place, string>>>({})
  const [owned, setOwned] = useState<string[] | null>(null)
  const [closed, setClosed] = useState<{ purgeAfter: string | null } | null>(null)
  const support = supportSettings().contactEmail

  if (closed) {
    return (
      <ProfilePage title={t('delete.title')}>
        <ClosedCard purgeAfter={closed.purgeAfter} />
      </ProfilePage>
    )
  }

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setOwned(null)
    if (!sameEmail(accountEmail, typed)) return setMessages({ email: t('delete.emailMismatch') })
    if (!password) return setMessages({ password: t('delete.passwordRequired') })
    setMessages({})
    const sure = await confirm(t('delete.confirmText'), { title: t('delete.confirmTitle'), confirmText: t('delete.submit'), destructive: true })
    if (!sure) return
    setBusy(true)
    try {
      const response = await accountApi.deleteAccount({ confirm_email: typed.trim(), password, acknowledged: true })
      const answer = await answerOf(response)
      const data = (answer['data'] ?? {}) as Record<string, unknown>
      if (response.status === 409 && Array.isArray(data['organizations'])) {
        setOwned(data['organizations'].map(String))
        setMessages({ form: str(answer['message']) || t('delete.handOver') })
        return
      }
      if (!response.ok || answer['success'] !== true) {
        const text = str(answer['message']) || t('delete.refused')
        setMessages({ [deleteRefusalPlace(text)]: text })
        return
      }
      setClosed({ purgeAfter: str(data['purge_after']) || null })
    } catch {
      setMessages({ form: t('delete.unreachable') })
    } finally {
      setBusy(false)
    }
  }

  const many = (owned?.length ?? 0) > 1
  return (
    <ProfilePage title={t('delete.title')}>
      <Text fw={600}>{t('delete.subtitle')}</Text>
      <Stack gap={4}>
        <Text size="sm" fw={600}>
          {t('delete.now')}
        </Text>
        <List size="sm" spacing={2}>
          <List.Item>{t('delete.now1')}</List.Item>
          <List.Item>{t('delete.now2')}</List.Item>
        </List>
        <Text size="sm" fw={600} mt="xs">
          {t('delete.later')}
        </Text>
        <List size="sm" spacing={2}>
          <List.Item>{t('delete.later1')}</List.Item>
          <List.Item>{t('delete.later2')}</List.Item>
        </List>
      </Stack>
      <Text size="sm">{t('delete.note')}</Text>
      <Anchor component="button" type="button" size="sm" onClick={() => void openExternalUrl(supportSettings().dataDeletionUrl)}>
        {t('delete.policy')}
      </Anchor>
      {owned && (
        <Alert color="orange" title={many ? t('delete.ownerMany') : t('delete.ownerOne')}>
          <List size="sm">
            {owned.map((name) => (
              <List.Item key={name}>
                <UserText>{name}</UserText>
              </List.Item>
            ))}
          </List>
          <Text size="sm" mt="xs">
            {t(many ? 'delete.ownerTextMany' : 'delete.ownerTextOne', { support })}
          </Text>
        </Alert>
      )}
      <form onSubmit={(e) => void submit(e)} noValidate>
        <Stack gap="sm">
          <TextInput
            label={
              <Fill message={(m) => t('delete.typeEmail', m)} values={{ email: <Verbatim>{accountEmail || t('delete.yourEmail')}</Verbatim> }} />
            }
            placeholder={accountEmail || t('delete.yourEmail')}
            value={typed}
            onChange={(e) => setTyped(e.currentTarget.value)}
            error={messages.email}
            autoComplete="off"
          />
          <PasswordInput
            label={t('delete.password')}
            value={password}
            onChange={(e) => setPassword(e.currentTarget.value)}
            error={messages.password}
            autoComplete="current-password"
          />
          <Checkbox label={t('delete.acknowledge')} checked={ticked} onChange={(e) => setTicked(e.currentTarget.checked)} />
          {messages.form && !owned && (
            <Alert color="red" role="alert">
              {messages.form}
            </Alert>
          )}
          <Button type="submit" color="red" disabled={!canDelete(accountEmail, typed, password, ticked, busy)}>
            {busy ? t('delete.deleting') : t('delete.submit')}
          </Button>
        </Stack>
      </form>
    </ProfilePage>
  )
}
