import { Anchor, Button, PasswordInput, Stack, TextInput } from '@mantine/core'
import { useState, type FormEvent } from 'react'
import { useSearchParams } from 'react-router'
import { accountApi, navigate, useT } from '../../core'
import { AccountCard, answerOf, withQuery } from './account-card'
import { firstText, resetBody, type ResetForm } from './account-rules'

export function ForgotPasswordPage() {
  const t = useT('directory')
  const [params] = useSearchParams()
  const [email, setEmail] = useState(params.get('email') ?? '')
  const [error, setError] = useState<string | null>(null)
  const [note, setNote] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)

  // Whatever the answer says, the next step is the code: nothing here tells whether the address is known.
  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setError(null)
    setBusy(true)
    try {
      const response = await accountApi.forgotPassword(email)
      const answer = await answerOf(response)
      setNote(firstText(answer, 'message') ?? t('forgot.sent'))
      const userId = typeof answer['user_id'] === 'string' ? answer['user_id'] : null
      await navigate(withQuery('/reset-password', { email, user_id: userId }))
    } catch {
      setError(t('forgot.failed'))
    } finally {
      setBusy(false)
    }
  }

  return (
    <AccountCard title={t('forgot.heading')} text={t('forgot.text')} error={error} note={note}>
      <form onSubmit={(e) => void submit(e)} noValidate>
        <Stack gap="sm">
          <TextInput
            label={t('forgot.email')}
            type="email"
            placeholder={t('forgot.placeholder')}
            value={email}
            onChange={(e) => setEmail(e.currentTarget.value)}
            autoComplete="email"
          />
          <Button type="submit" disabled={busy} fullWidth>
            {busy ? t('forgot.sending') : t('forgot.submit')}
          </Button>
          <Anchor component="button" type="button" size="sm" onClick={() => void navigate('/login')}>
            {t('signup.backToLogin')}
          </Anchor>
        </Stack>
      </form>
    </AccountCard>
  )
}

export function ResetPasswordPage() {
  const t = useT('directory')
  const [params] = useSearchParams()
  const userId = params.get('user_id')
  const [form, setForm] = useState<ResetForm>({ email: params.get('email') ?? '', otp: '', password: '', confirm: '' })
  const [error, setError] = useState<string | null>(null)
  const [note, setNote] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const field = (name: keyof ResetForm) => ({
    value: form[name],
    required: true,
    onChange: (e: { currentTarget: { value: string } }) => {
      const value = e.currentTarget.value
      setForm((f) => ({ ...f, [name]: value }))
    },
  })

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setNote(null)
    if (!(event.currentTarget as HTMLFormElement).reportValidity()) return
    if (form.password !== form.confirm) {
      setError(t('reset.mismatch'))
      return
    }
    setError(null)
    setBusy(true)
    try {
      const response = await accountApi.resetPassword(resetBody(form, userId) as Parameters<typeof accountApi.resetPassword>[0])
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] === false) {
        setError(firstText(answer, 'error', 'message') ?? t('reset.failed'))
        return
      }
      setNote(firstText(answer, 'message') ?? t('reset.done'))
      await navigate('/login')
    } catch {
      setError(t('reset.failed'))
    } finally {
      setBusy(false)
    }
  }

  return (
    <AccountCard title={t('reset.heading')} text={t('reset.text')} error={error} note={note}>
      <form onSubmit={(e) => void submit(e)}>
        <Stack gap="sm">
          <TextInput label={t('reset.email')} type="email" autoComplete="email" {...field('email')} />
          <TextInput
            label={t('reset.otp')}
            placeholder={t('reset.otpPlaceholder')}
            inputMode="numeric"
            autoComplete="one-time-code"
            {...field('otp')}
          />
          <PasswordInput label={t('reset.password')} autoComplete="new-password" {...field('password')} />
          <PasswordInput label={t('reset.confirm')} autoComplete="new-password" {...field('confirm')} />
          <Button type="submit" disabled={busy} fullWidth>
            {busy ? t('reset.resetting') : t('reset.submit')}
          </Button>
          <Anchor component="button" type="button" size="sm" onClick={() => void navigate(withQuery('/forgot-password', { email: form.email }))}>
            {t('reset.back')}
          </Anchor>
        </Stack>
      </form>
    </AccountCard>
  )
}
