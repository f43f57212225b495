import { Alert, Button, NativeSelect, Skeleton, Stack, Text, TextInput } from '@mantine/core'
import { useEffect, useState, type FormEvent } from 'react'
import { accountApi, useT } from '../../core'
import { profileErrors, profileRefusalPlace, withoutPrefix, type Country, type ProfileField, type ProfileForm } from '../model/profile-rules'
import { answerOf, primaryOf, refusalText, refused, str } from './answers'
import { ProfilePage } from './profile-page'

type Place = ProfileField | 'form'

async function loadCountries(): Promise<Country[]> {
  try {
    const data = (await answerOf(await accountApi.countriesForSignUp()))['data']
    return Array.isArray(data)
      ? data.map((c: Record<string, unknown>) => ({
          id: str(c['id']),
          name: str(c['name']),
          phone_number_code: str(c['phone_number_code']),
          phone_digit_count: Number(c['phone_digit_count'] ?? 0) || 0,
        }))
      : []
  } catch {
    return []
  }
}

export function EditProfilePage() {
  const t = useT('profile')
  const [form, setForm] = useState<ProfileForm | null>(null)
  const [savedEmail, setSavedEmail] = useState('')
  const [countries, setCountries] = useState<Country[]>([])
  const [loadError, setLoadError] = useState<string | null>(null)
  const [messages, setMessages] = useState<Partial<Record<Place, string>>>({})
  const [note, setNote] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)

  useEffect(() => {
    let live = true
    void (async () => {
      try {
        const response = await accountApi.currentUser()
        const answer = await answerOf(response)
        if (!live) return
        if (refused(response, answer)) {
          setLoadError(refusalText(answer) ?? t('edit.loadRefused'))
          return
        }
        const data = (answer['data'] ?? {}) as Record<string, unknown>
        const email = str(primaryOf(data['emails'] ?? data['Emails'])?.['email'] ?? data['email'])
        const phone = primaryOf(data['phone_numbers'] ?? data['PhoneNumbers'])
        const loaded: ProfileForm = {
          firstName: str(data['first_name']),
          lastName: str(data['last_name']),
          username: str(data['username']),
          email,
          phone: str(phone?.['number'] ?? phone?.['Number']),
          countryId: str(phone?.['country_id'] ?? phone?.['CountryID']),
        }
        const list = await loadCountries()
        if (!live) return
        const country = list.find((c) => c.id === loaded.countryId)
        setCountries(list)
        setSavedEmail(email)
        setForm(country ? { ...loaded, phone: withoutPrefix(loaded.phone, country.phone_number_code) } : { ...loaded, countryId: '' })
      } catch {
        if (live) setLoadError(t('edit.loadUnreachable'))
      }
    })()
    return () => {
      live = false
    }
  }, [t])

  if (loadError) {
    return (
      <ProfilePage title={t('edit.title')}>
        <Alert color="red" role="alert">
          {loadError}
        </Alert>
      </ProfilePage>
    )
  }
  if (!form) {
    return (
      <ProfilePage title={t('edit.title')}>
        {[0, 1, 2, 3].map((i) => (
          <Skeleton key={i} height={36} radius="sm" />
        ))}
      </ProfilePage>
    )
  }

  const country = countries.find((c) => c.id === form.countryId) ?? null
  const field = (name: keyof ProfileForm) => ({
    value: form[name],
    error: messages[name as Place],
    onChange: (e: { currentTarget: { value: string } }) => {
      const value = e.currentTarget.value
      setForm((f) => (f ? { ...f, [name]: value } : f))
    },
  })

  const save = async (event: FormEvent) => {
    event.preventDefault()
    setNote(null)
    const found = profileErrors(form, country)
    setMessages(Object.fromEntries(Object.entries(found).map(([k, p]) => [k, t(p.key, p.values ?? {})])))
    if (Object.keys(found).length > 0) return
    setBusy(true)
    try {
      const phone = form.phone.trim()
      const body = {
        first_name: form.firstName.trim(),
        last_name: form.lastName.trim(),
        username: form.username.trim(),
        ...(form.countryId && phone ? { country_id: form.countryId, phone } : {}),
      }
      const response = await accountApi.updateProfile(body)
      const answer = await answerOf(response)
      if (refused(response, answer)) {
        const text = refusalText(answer) ?? t('edit.saveRefused')
        setMessages({ [profileRefusalPlace(text)]: text })
        return
      }
      const email = form.email.trim()
      if (email !== savedEmail) {
        const changed = await accountApi.updateEmail(email)
        const changeAnswer = await answerOf(changed)
        if (refused(changed, changeAnswer)) {
          setMessages({ email: refusalText(changeAnswer) ?? t('edit.emailRefused') })
          return
        }
        setSavedEmail(email)
      }
      setNote(t('edit.saved'))
    } catch {
      setMessages({ form: t('edit.unreachable') })
    } finally {
      setBusy(false)
    }
  }

  return (
    <ProfilePage title={t('edit.title')}>
      <form onSubmit={(e) => void save(e)} noValidate>
        <Stack gap="sm">
          <TextInput label={t('edit.firstName')} {...field('firstName')} />
          <TextInput label={t('edit.lastName')} {...field('lastName')} />
          <TextInput label={t('edit.username')} {...field('username')} />
          <TextInput label={t('edit.email')} type="email" placeholder={t('edit.emailPlaceholder')} {...field('email')} />
          <NativeSelect
            label={t('edit.country')}
            value={form.countryId}
            onChange={(e) => {
              const value = e.currentTarget.value
              setForm((f) => (f ? { ...f, countryId: value } : f))
            }}
            data={[{ value: '', label: t('edit.selectCountry'), disabled: true }, ...countries.map((c) => ({ value: c.id, label: c.name }))]}
          />
          <TextInput
            label={t('edit.phone')}
            placeholder={t('edit.phonePlaceholder')}
            inputMode="tel"
            leftSection={country?.phone_number_code ? <Text size="sm">{country.phone_number_code}</Text> : undefined}
            leftSectionWidth={country?.phone_number_code ? 16 + country.phone_number_code.length * 9 : undefined}
            {...field('phone')}
          />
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
          <Button type="submit" disabled={busy}>
            {busy ? t('edit.saving') : t('edit.save')}
          </Button>
        </Stack>
      </form>
    </ProfilePage>
  )
}
