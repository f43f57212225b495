import { Button, Group, PasswordInput, SimpleGrid, Stack, Text, TextInput, Tooltip } from '@mantine/core'
import { IconInfoCircle } from '@tabler/icons-react'
import { useEffect, useRef, useState, type FormEvent } from 'react'
import { useSearchParams } from 'react-router'
import { accountApi, navigate, useT, useTranslate } from '../../core'
import { nextQuery } from '../sign-in/open-workspace'
import { AccountCard, answerOf } from './account-card'
import {
  keepsPrefix,
  registrationBody,
  signUpErrors,
  signUpRefusal,
  type Country,
  type Message,
  type SignUpField,
  type SignUpForm,
} from './account-rules'
import { CountryPicker } from './country-picker'
import { useSignUpCountries } from './use-countries'

const EMPTY: SignUpForm = { firstName: '', lastName: '', username: '', email: '', password: '', confirmPassword: '', phone: '' }
export const AFTER_SIGN_UP_MS = 1000

export function SignUpPage() {
  const t = useT('directory')
  const label = useTranslate()
  const { countries, failed } = useSignUpCountries()
  const [params] = useSearchParams()
  const login = `/login${nextQuery(params.get('next'))}`
  const [form, setForm] = useState(EMPTY)
  const [country, setCountry] = useState<Country | null>(null)
  const [errors, setErrors] = useState<Partial<Record<SignUpField, Message[]>>>({})
  const [serverError, setServerError] = useState<string | null>(null)
  const [done, setDone] = useState(false)
  const [busy, setBusy] = useState(false)
  const leave = useRef<ReturnType<typeof setTimeout> | null>(null)
  useEffect(
    () => () => {
      if (leave.current) clearTimeout(leave.current)
    },
    [],
  )

  const say = (list?: Message[]) => (list?.length ? list.map((m) => t(m.key, m.values ?? {})).join(' ') : undefined)
  const field = (name: keyof SignUpForm) => ({
    value: form[name],
    onChange: (e: { currentTarget: { value: string } }) => {
      const value = e.currentTarget.value
      setForm((f) => ({ ...f, [name]: value }))
    },
  })

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setServerError(null)
    const found = signUpErrors(form, country)
    setErrors(found)
    if (Object.keys(found).length > 0) return
    setBusy(true)
    try {
      const response = await accountApi.register(registrationBody(form, country))
      const answer = await answerOf(response)
      if (!response.ok) {
        setServerError(signUpRefusal(answer) ?? t('signup.refused'))
        return
      }
      setDone(true)
      leave.current = setTimeout(() => void navigate(login), AFTER_SIGN_UP_MS)
    } catch {
      setServerError(t('signup.unreachable'))
    } finally {
      setBusy(false)
    }
  }

  const general = [failed ? t('signup.countriesFailed') : null, ...(errors.general ?? []).map((m) => t(m.key, m.values ?? {})), serverError].filter(
    Boolean,
  )
  const prefix = country?.phone_number_code ?? ''
  return (
    <AccountCard
      title={t('signup.title')}
      back={{ label: t('signup.backToLogin'), onClick: () => void navigate(login) }}
      error={general.length > 0 ? general.join('\n') : null}
      note={done ? t('signup.success') : null}
      width={560}
    >
      <form onSubmit={(e) => void submit(e)} noValidate>
        <Stack gap="sm">
          <SimpleGrid cols={{ base: 1, xs: 2 }} spacing="sm">
            <TextInput label={t('signup.firstName')} autoComplete="given-name" error={say(errors.firstName)} {...field('firstName')} />
            <TextInput label={t('signup.lastName')} autoComplete="family-name" error={say(errors.lastName)} {...field('lastName')} />
          </SimpleGrid>
          <TextInput label={t('signup.username')} autoComplete="username" error={say(errors.username)} {...field('username')} />
          <TextInput
            label={t('signup.email')}
            type="email"
            placeholder={t('signup.emailPlaceholder')}
            autoComplete="email"
            error={say(errors.email)}
            {...field('email')}
          />
          <PasswordInput label={label('password')} autoComplete="new-password" {...field('password')} />
          <PasswordInput label={label('confirmPassword')} autoComplete="new-password" {...field('confirmPassword')} />
          <CountryPicker countries={countries} value={country} onChange={setCountry} error={say(errors.country)} />
          <TextInput
            label={
              <Group gap={4} component="span" wrap="nowrap">
                <span>{t('signup.phone')}</span>
                <Tooltip label={label('Please enter without country code.')}>
                  <IconInfoCircle size={14} aria-label={label('Please enter without country code.')} />
                </Tooltip>
              </Group>
            }
            placeholder={t('signup.phonePlaceholder')}
            inputMode="tel"
            autoComplete="tel-national"
            leftSection={prefix ? <Text size="sm">{prefix}</Text> : undefined}
            leftSectionWidth={prefix ? 16 + prefix.length * 9 : undefined}
            error={say(errors.phone)}
            onKeyDown={(e) => {
              if (keepsPrefix(e.currentTarget.value, prefix, e.key)) e.preventDefault()
            }}
            {...field('phone')}
          />
          <Button type="submit" disabled={busy || done} fullWidth mt="xs">
            {t('signup.submit')}
          </Button>
        </Stack>
      </form>
    </AccountCard>
  )
}
