import { Anchor, Button, Group, PasswordInput, PinInput, Stack, Text, TextInput } from '@mantine/core'
import { useEffect, useState, type FormEvent } from 'react'
import { useSearchParams } from 'react-router'
import { accountApi, listWorkspaces, navigate, plainAddress, saveTokens, useT } from '../../core'
import { openWorkspace, safeNext } from '../sign-in/open-workspace'
import { AccountCard, answerOf } from './account-card'
import { changeEmailErrors, firstText, maskEmail, resendLink } from './account-rules'

export const COOLDOWN_S = 60
const LENGTH = 6

/** Seconds left before another code may be asked for; `start` sets it to a minute. */
function useCooldown() {
  const [left, setLeft] = useState(0)
  useEffect(() => {
    if (left <= 0) return
    const timer = setTimeout(() => setLeft((n) => n - 1), 1000)
    return () => clearTimeout(timer)
  }, [left])
  return { left, start: () => setLeft(COOLDOWN_S) }
}

// After a verified code: where the sign-up began (an invitation, say), else the first workspace,
// or the creation of one.
async function afterVerified(next: string | null): Promise<void> {
  const first = (await listWorkspaces())?.[0]
  if (!first) return navigate(safeNext(next) ?? '/organization/create')
  return openWorkspace(first, next)
}

export function OtpPage() {
  const t = useT('directory')
  const [params] = useSearchParams()
  const userId = params.get('user_id') ?? ''
  const type = params.get('type') ?? ''
  const [email, setEmail] = useState(params.get('email') ?? '')
  const [code, setCode] = useState('')
  const [error, setError] = useState<string | null>(null)
  const [note, setNote] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const [sending, setSending] = useState(false)
  const [changing, setChanging] = useState(false)
  const cooldown = useCooldown()

  const verify = async (event: FormEvent) => {
    event.preventDefault()
    setNote(null)
    if (code.length !== LENGTH) {
      setError(t('otp.incomplete'))
      return
    }
    setError(null)
    setBusy(true)
    try {
      const response = await accountApi.verifyCode({ user_id: userId, email, otp: code, type })
      if (!(response.headers.get('content-type') ?? '').includes('json')) throw new Error('not JSON')
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] === false) {
        setError(firstText(answer, 'error') ?? t('otp.invalid'))
        return
      }
      const access = answer['access_token']
      const refresh = answer['refresh_token']
      if (typeof access === 'string' && access && typeof refresh === 'string' && refresh) saveTokens(access, refresh)
      await afterVerified(params.get('next'))
    } catch {
      setError(t('otp.failed'))
    } finally {
      setBusy(false)
    }
  }

  const resend = async () => {
    setError(null)
    setNote(null)
    setSending(true)
    try {
      const response = await accountApi.resendCode(userId)
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] === false) {
        setError(firstText(answer, 'error', 'message') ?? t('otp.sendFailed'))
        return
      }
      cooldown.start()
    } catch {
      setError(t('otp.sendFailed'))
    } finally {
      setSending(false)
    }
  }

  if (changing) {
    return (
      <ChangeEmail
        userId={userId}
        onBack={() => setChanging(false)}
        onChanged={(address, sent) => {
          setEmail(address)
          setCode('')
          setChanging(false)
          if (sent) {
            setError(null)
            setNote(t('otp.changed', { email: address }))
            cooldown.start()
          } else {
            setNote(null)
            setError(t('otp.changedNotSent'))
          }
        }}
      />
    )
  }

  const link = resendLink(
    cooldown.left,
    type,
    code
      .padEnd(LENGTH, ' ')
      .split('')
      .map((d) => d.trim()),
  )
  return (
    <AccountCard
      title={t('otp.heading')}
      text={t('otp.text')}
      back={{ label: t('otp.back'), onClick: () => history.back() }}
      error={error}
      note={note}
    >
      <form onSubmit={(e) => void verify(e)} noValidate>
        <Stack gap="md">
          <Text size="sm">
            {t('otp.sentTo')}{' '}
            <Text span fw={600} dir="ltr" data-testid="masked-email">
              {plainAddress(maskEmail(email))}
            </Text>
          </Text>
          <Group justify="center" dir="ltr">
            <PinInput
              length={LENGTH}
              type="number"
              oneTimeCode
              value={code}
              onChange={(value) => setCode(value.replace(/\D/g, ''))}
              getInputProps={(index) => ({ 'aria-label': t('otp.digit', { count: index + 1 }) })}
            />
          </Group>
          <Button type="submit" disabled={busy} fullWidth>
            {busy ? t('otp.verifying') : t('otp.verify')}
          </Button>
          <Group justify="space-between">
            {cooldown.left > 0 ? (
              <Text size="sm" c="dimmed" aria-live="polite">
                {t(link.key, link.values ?? {})}
              </Text>
            ) : (
              <Anchor component="button" type="button" size="sm" disabled={sending} onClick={() => void resend()}>
                {t(link.key, link.values ?? {})}
              </Anchor>
            )}
            {userId && (
              <Anchor component="button" type="button" size="sm" onClick={() => setChanging(true)}>
                {t('otp.wrongEmail')}
              </Anchor>
            )}
          </Group>
        </Stack>
      </form>
    </AccountCard>
  )
}

function ChangeEmail({ userId, onBack, onChanged }: { userId: string; onBack: () => void; onChanged: (email: string, sent: boolean) => void }) {
  const t = useT('directory')
  const [address, setAddress] = useState('')
  const [password, setPassword] = useState('')
  const [errors, setErrors] = useState<{ email?: string; password?: string }>({})
  const [error, setError] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setError(null)
    const found = changeEmailErrors(address, password)
    setErrors(found)
    if (found.email || found.password) return
    setBusy(true)
    const newEmail = address.trim().toLowerCase()
    try {
      const response = await accountApi.changeUnverifiedEmail({ user_id: userId, password, new_email: newEmail })
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] === false) {
        setError(firstText(answer, 'error', 'message') ?? t('otp.changeFailed'))
        return
      }
      const adopted = typeof answer['email'] === 'string' && answer['email'] ? answer['email'] : newEmail
      onChanged(adopted, answer['code_sent'] !== false)
    } catch {
      setError(t('otp.changeFailed'))
    } finally {
      setPassword('')
      setBusy(false)
    }
  }

  return (
    <AccountCard title={t('otp.heading')} back={{ label: t('otp.back'), onClick: onBack }} error={error}>
      <form onSubmit={(e) => void submit(e)} noValidate>
        <Stack gap="sm">
          <TextInput
            label={t('otp.correctEmail')}
            type="email"
            value={address}
            onChange={(e) => setAddress(e.currentTarget.value)}
            error={errors.email && t(errors.email)}
          />
          <PasswordInput
            label={t('otp.password')}
            value={password}
            onChange={(e) => setPassword(e.currentTarget.value)}
            error={errors.password && t(errors.password)}
          />
          <Button type="submit" disabled={busy} fullWidth>
            {busy ? t('otp.saving') : t('otp.changeSubmit')}
          </Button>
          <Anchor component="button" type="button" size="sm" onClick={onBack}>
            {t('otp.back')}
          </Anchor>
        </Stack>
      </form>
    </AccountCard>
  )
}
