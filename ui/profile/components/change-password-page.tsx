import { Alert, Button, Group, PasswordInput, Stack, Text } from '@mantine/core'
import { useState, type FormEvent } from 'react'
import { useParams } from 'react-router'
import { accountApi, navigate, saveTokens, useT } from '../../core'
import { passwordErrors, passwordRefusalPlace, type PasswordForm } from '../model/profile-rules'
import { answerOf, refusalText, refused } from './answers'
import { ProfilePage } from './profile-page'

const EMPTY: PasswordForm = { current: '', next: '', confirm: '' }

export function ChangePasswordPage() {
  const t = useT('profile')
  const { nickname = '' } = useParams()
  const [form, setForm] = useState(EMPTY)
  const [messages, setMessages] = useState<Partial<Record<keyof PasswordForm | 'form', string>>>({})
  const [note, setNote] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const field = (name: keyof PasswordForm) => ({
    value: form[name],
    error: messages[name],
    visibilityToggleButtonProps: { 'aria-label': t('password.toggle') },
    onChange: (e: { currentTarget: { value: string } }) => {
      const value = e.currentTarget.value
      setForm((f) => ({ ...f, [name]: value }))
    },
  })

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setNote(null)
    const found = passwordErrors(form)
    setMessages(Object.fromEntries(Object.entries(found).map(([k, key]) => [k, t(key)])))
    if (Object.keys(found).length > 0) return
    setBusy(true)
    try {
      const response = await accountApi.changePassword({ current_password: form.current, new_password: form.next, confirm_password: form.confirm })
      const answer = await answerOf(response)
      if (refused(response, answer)) {
        const text = refusalText(answer) ?? t('password.refused')
        setMessages({ [passwordRefusalPlace(text)]: text })
        return
      }
      // Every other sign-in has ended; this one carries on with the pair the answer brings.
      const access = answer['access_token']
      const refresh = answer['refresh_token']
      if (typeof access === 'string' && access && typeof refresh === 'string' && refresh) saveTokens(access, refresh)
      setForm(EMPTY)
      setNote(t('password.changed'))
    } catch {
      setMessages({ form: t('password.unreachable') })
    } finally {
      setBusy(false)
    }
  }

  return (
    <ProfilePage title={t('password.title')}>
      <Text size="sm" c="dimmed">
        {t('password.text')}
      </Text>
      <form onSubmit={(e) => void submit(e)} noValidate>
        <Stack gap="sm">
          <PasswordInput label={t('password.current')} autoComplete="current-password" {...field('current')} />
          <PasswordInput label={t('password.new')} description={t('password.hint')} autoComplete="new-password" {...field('next')} />
          <PasswordInput label={t('password.confirm')} autoComplete="new-password" {...field('confirm')} />
          {messages.form && (
            <Alert color="red" role="alert">
              {messages.form}
            </Alert>
          )}
          {note && (
            <Alert color="green" role="status">
              {note}
            </Alert>
          )}
          <Group>
            <Button type="submit" disabled={busy}>
              {busy ? t('password.saving') : t('password.submit')}
            </Button>
            <Button variant="default" onClick={() => void navigate(`/${nickname}/profile`)}>
              {t('common.cancel')}
            </Button>
          </Group>
        </Stack>
      </form>
    </ProfilePage>
  )
}
