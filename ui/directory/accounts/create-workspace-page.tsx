import { Button, Select, SimpleGrid, Stack, Text, TextInput, Title } from '@mantine/core'
import { useEffect, useState, type FormEvent } from 'react'
import { accountApi, appId, listWorkspaces, navigate, saveWorkspaceRecord, signOut, useT, userOrClaims } from '../../core'
import { dashboardPath } from '../sign-in/open-workspace'
import { AccountCard, answerOf } from './account-card'
import {
  firstText,
  hasRegion,
  presetAddressType,
  workspaceBody,
  workspaceErrors,
  type Country,
  type WorkspaceField,
  type WorkspaceForm,
} from './account-rules'
import { loadCountries } from './use-countries'

interface AddressType {
  id: string
  name: string
}

async function loadAddressTypes(): Promise<AddressType[]> {
  const response = await accountApi.attributesOfType(2)
  const data = (await answerOf(response))['data']
  if (!Array.isArray(data)) return []
  return data
    .filter((a): a is Record<string, unknown> => a !== null && typeof a === 'object')
    .map((a) => ({ id: String(a['id'] ?? ''), name: String(a['name'] ?? '') }))
}

// The new record is looked up again so that the stored one is the server's, with its helpdesk address.
async function storeCreated(nickName: string, createdId: unknown): Promise<void> {
  try {
    const found = (await listWorkspaces())?.find((w) => w.nick_name === nickName || w.id === createdId)
    if (found) saveWorkspaceRecord(found)
  } catch {
    // The dashboard finds the workspace by its nickname on its own.
  }
}

const EMPTY: WorkspaceForm = {
  nickName: '',
  name: '',
  email: '',
  phone: '',
  line1: '',
  line2: '',
  city: '',
  region: '',
  postalCode: '',
  addressType: '',
}

export function CreateWorkspacePage() {
  const t = useT('directory')
  const [form, setForm] = useState<WorkspaceForm>(() => ({ ...EMPTY, email: String(userOrClaims()?.email ?? '') }))
  const [countries, setCountries] = useState<Country[]>([])
  const [types, setTypes] = useState<AddressType[]>([])
  const [country, setCountry] = useState<Country | null>(null)
  const [errors, setErrors] = useState<Partial<Record<WorkspaceField, string>>>({})
  const [error, setError] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)

  useEffect(() => {
    let live = true
    Promise.all([loadCountries('addresses'), loadAddressTypes()]).then(
      ([loadedCountries, loadedTypes]) => {
        if (!live) return
        setCountries(loadedCountries)
        setTypes(loadedTypes)
        setForm((f) => ({ ...f, addressType: f.addressType || presetAddressType(loadedTypes) }))
      },
      () => live && setError(t('workspace.loadFailed')),
    )
    return () => {
      live = false
    }
  }, [t])

  const field = (name: keyof WorkspaceForm) => ({
    value: form[name],
    error: errors[name as WorkspaceField] && t(errors[name as WorkspaceField] as string),
    onChange: (e: { currentTarget: { value: string } }) => {
      const value = e.currentTarget.value
      setForm((f) => ({ ...f, [name]: value }))
    },
  })

  const submit = async (event: FormEvent) => {
    event.preventDefault()
    setError(null)
    const found = workspaceErrors(form, country)
    setErrors(found)
    if (Object.keys(found).length > 0) return
    setBusy(true)
    try {
      const response = await accountApi.createWorkspace(workspaceBody(form, country, appId()))
      const answer = await answerOf(response)
      if (!response.ok || answer['success'] !== true) {
        const lines = [firstText(answer, 'message') ?? t('workspace.refused'), firstText(answer, 'errors')]
        setError(lines.filter(Boolean).join('\n'))
        return
      }
      const nickName = form.nickName.trim()
      const data = answer['data']
      await storeCreated(nickName, data !== null && typeof data === 'object' ? (data as Record<string, unknown>)['id'] : undefined)
      await navigate(dashboardPath(nickName))
    } catch {
      setError(t('workspace.unreachable'))
    } finally {
      setBusy(false)
    }
  }

  const prefix = country?.phone_number_code ?? ''
  return (
    <AccountCard title={t('workspace.title')} back={{ label: t('workspace.signOut'), onClick: () => void signOut() }} error={error} width={640}>
      <form onSubmit={(e) => void submit(e)} noValidate>
        <Stack gap="sm">
          <SimpleGrid cols={{ base: 1, xs: 2 }} spacing="sm">
            <TextInput label={t('workspace.nickName')} required maxLength={20} {...field('nickName')} />
            <TextInput label={t('workspace.name')} required maxLength={50} {...field('name')} />
          </SimpleGrid>
          <TextInput label={t('workspace.email')} type="email" required {...field('email')} />
          <SimpleGrid cols={{ base: 1, xs: 2 }} spacing="sm">
            <Select
              label={t('workspace.country')}
              required
              searchable
              placeholder={t('workspace.selectCountry')}
              data={countries.map((c) => ({ value: c.id, label: c.name }))}
              value={country?.id ?? null}
              onChange={(id) => setCountry(countries.find((c) => c.id === id) ?? null)}
              error={errors.country && t(errors.country)}
              comboboxProps={{ withinPortal: false }}
            />
            <TextInput
              label={t('workspace.phone')}
              required
              inputMode="tel"
              placeholder={t('workspace.phonePlaceholder', { count: country?.phone_digit_count ?? 0 })}
              leftSection={prefix ? <Text size="sm">{prefix}</Text> : undefined}
              leftSectionWidth={prefix ? 16 + prefix.length * 9 : undefined}
              {...field('phone')}
            />
          </SimpleGrid>
          <Title order={3} size="h5" mt="xs">
            {t('workspace.address')}
          </Title>
          <TextInput label={t('workspace.line1')} {...field('line1')} />
          <TextInput label={t('workspace.line2')} {...field('line2')} />
          <SimpleGrid cols={{ base: 1, xs: 2 }} spacing="sm">
            <TextInput label={t('workspace.city')} {...field('city')} />
            {hasRegion(country) && <TextInput label={country?.region_type} {...field('region')} />}
            <TextInput label={t('workspace.postalCode')} {...field('postalCode')} />
            <Select
              label={t('workspace.addressType')}
              required
              placeholder={t('workspace.selectType')}
              data={types.map((a) => ({ value: a.id, label: a.name }))}
              value={form.addressType || null}
              onChange={(id) => setForm((f) => ({ ...f, addressType: id ?? '' }))}
              error={errors.addressType && t(errors.addressType)}
              comboboxProps={{ withinPortal: false }}
            />
          </SimpleGrid>
          <Button type="submit" disabled={busy} fullWidth mt="xs">
            {busy ? t('workspace.creating') : t('workspace.submit')}
          </Button>
        </Stack>
      </form>
    </AccountCard>
  )
}
