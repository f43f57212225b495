import { ActionIcon, Alert, Button, Card, Group, Radio, Select, SimpleGrid, Stack, Text, TextInput, Title } from '@mantine/core'
import { IconMap2, IconPlus, IconTrash } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { lazy, Suspense, useEffect, useState } from 'react'
import { useNavigate, useParams } from 'react-router'
import { attributeTypesApi, contactsApi, customFieldValuesApi } from '../api'
import { countryApi, keyPrefix, LogoPicker, notificationCentre, SectionCard, serviceData, serviceKey, useT, workspaceRecord } from '../../core'
import type { AddressEntry, ContactRecord, ContactType, EmailEntry, PhoneEntry } from '../model/contact'
import { choosePrimary, removeEntry, withCountryPrefix } from '../model/directory-rules'
import { AREA } from './directory-list-page'
import { saveCustomValues } from '../model/custom-values'
import { CustomValuesSection, currentValues, useActiveFields } from './custom-values-section'

// Leaflet loads only when someone opens the map.
const MapPicker = lazy(async () => import('./map-picker'))

const DEFAULT_LABEL = {
  email: '37e32dbd-0769-44c6-8a70-818f94c0daa9',
  phone: 'd019d7f3-c5ae-4d85-8ed1-223a6087ffea',
  address: 'fc66be9d-9756-410a-b012-4b7e7c9d5c44',
}
const TITLES = ['Mr.', 'Mrs.', 'Ms.', 'Miss', 'Dr.', 'Prof.', 'Mx.']

interface Country {
  id: string
  name: string
  phone_number_code: string
  region_label?: string
  postal_label?: string
}

const newEmail = (primary: boolean): EmailEntry => ({ attribute_id: DEFAULT_LABEL.email, email: '', is_primary: primary })
const newPhone = (primary: boolean): PhoneEntry => ({ attribute_id: DEFAULT_LABEL.phone, country_id: '', number: '', is_primary: primary })
const newAddress = (): AddressEntry => ({
  attribute_id: DEFAULT_LABEL.address,
  line1: '',
  line2: '',
  city: '',
  region: '',
  postal_code: '',
  country_id: '',
  latitude: '',
  longitude: '',
})

function useLabels(nickname: string, type: number) {
  return useQuery({
    queryKey: serviceKey(nickname, AREA, 'labels', { type }),
    queryFn: async () => {
      const body = await serviceData<{ data: { id: string; name: string }[] }>(() => attributeTypesApi.getType(nickname, { type }), '')
      return body.data.map((a) => ({ value: a.id, label: a.name }))
    },
  })
}

function useCountries(nickname: string) {
  return useQuery({
    queryKey: serviceKey(nickname, AREA, 'countries', {}),
    queryFn: async () => (await serviceData<{ data: Country[] }>(() => countryApi.getAddressPhoneFilter(nickname), '')).data,
    staleTime: Infinity,
  })
}

function RemoveButton({ onClick }: { onClick: () => void }) {
  const t = useT('directory')
  return (
    <ActionIcon variant="subtle" color="red" aria-label={t('action.remove')} onClick={onClick}>
      <IconTrash size={16} />
    </ActionIcon>
  )
}

function AddButton({ onClick }: { onClick: () => void }) {
  const t = useT('directory')
  return (
    <Button variant="light" leftSection={<IconPlus size={14} />} onClick={onClick}>
      {t('action.add')}
    </Button>
  )
}

export function RecordFormPage({ kind }: { kind: ContactType }) {
  const { nickname = '', id } = useParams()
  const editing = id !== undefined && id !== 'new'
  const t = useT('directory')
  const navigate = useNavigate()
  const client = useQueryClient()
  const base = kind === 1 ? 'organizations' : 'contacts'
  const [record, setRecord] = useState<Partial<ContactRecord>>({ type: kind, title: kind === 0 ? 'Mr.' : '', company_name: '', code: '' })
  const [emails, setEmails] = useState<EmailEntry[]>([newEmail(true)])
  const [phones, setPhones] = useState<PhoneEntry[]>([newPhone(true)])
  const [addresses, setAddresses] = useState<AddressEntry[]>([newAddress()])
  const [pendingLogo, setPendingLogo] = useState<File | null>(null)
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const [mapRow, setMapRow] = useState<number | null>(null)
  const [values, setValues] = useState<Record<string, string>>({})
  const fields = useActiveFields(nickname, kind === 1 ? 'organization' : 'contact')
  const labels = [useLabels(nickname, 0), useLabels(nickname, 1), useLabels(nickname, 2)]
  const countries = useCountries(nickname)
  const countryChoices = (countries.data ?? []).map((c) => ({ value: c.id, label: c.name }))

  useEffect(() => {
    if (editing) {
      void (async () => {
        try {
          const body = await serviceData<{ data: ContactRecord }>(() => contactsApi.get(nickname, { contact_id: id }), t('form.loadFailed'))
          const r = body.data
          setRecord({ ...r, currency_id: r.currency_id ?? r.currency?.id ?? '', payment_terms_id: r.payment_terms_id ?? r.payment_terms?.id ?? '' })
          setEmails(r.emails?.length ? r.emails : [newEmail(true)])
          setPhones(r.phone_numbers?.length ? r.phone_numbers.map((p) => ({ ...p, country_id: p.country_id ?? '' })) : [newPhone(true)])
          setAddresses(r.addresses?.length ? r.addresses.map((a) => ({ ...a, country_id: a.country_id ?? '' })) : [newAddress()])
        } catch (err) {
          setError((err as Error).message)
        }
      })()
    } else {
      void serviceData<{ data: { code: string } }>(() => contactsApi.getNextCode(nickname, { type: kind }), '')
        .then((b) => setRecord((r) => ({ ...r, code: b.data.code })))
        .catch(() => undefined)
    }
  }, [editing, id, kind, nickname, t])

  const set = (key: keyof ContactRecord) => (e: { currentTarget: { value: string } }) => {
    const value = e.currentTarget.value
    setRecord((r) => ({ ...r, [key]: value }))
  }

  const validatePhone = async (index: number) => {
    const p = phones[index]
    if (!p?.country_id || !p.number.trim()) return
    try {
      const res = await countryApi.validatePhone(nickname, { country_id: p.country_id, phone_number: p.number })
      const body = JSON.parse(await res.text()) as { success?: boolean; data?: { formatted_number?: string; phone?: string; formatted?: string } }
      const formatted = body.data?.formatted_number ?? body.data?.phone ?? body.data?.formatted
      if (res.ok && body.success && formatted) setPhones((all) => all.map((x, i) => (i === index ? { ...x, number: formatted } : x)))
    } catch {
      // A number the service cannot read stays as typed.
    }
  }

  const save = async () => {
    const workspace = workspaceRecord(nickname)
    if (!workspace?.id) {
      setError(editing ? `${t('form.errorPrefix')}${t('form.noWorkspace')}` : t('form.noWorkspaceCreate'))
      return
    }
    if (!(record.company_name ?? '').trim()) {
      setError(t('form.companyRequired'))
      return
    }
    setSaving(true)
    setError('')
    const body = {
      ...record,
      type: kind,
      organization_id: workspace.id,
      display_name: record.display_name ?? '',
      emails: emails.filter((e) => e.email.trim() !== ''),
      phone_numbers: phones.filter((p) => p.number.trim() !== ''),
      addresses: kind === 1 ? addresses.map((a) => ({ ...a, is_primary: true })) : addresses,
    } as ContactRecord
    if (!editing && kind === 0) body.code = ''
    try {
      const res = editing ? await contactsApi.update(nickname, { contact_id: id, body }) : await contactsApi.create(nickname, { body })
      const answer = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string; data?: { id?: string } }
      if (!res.ok || answer.success !== true) {
        setError(answer.message || t('form.failed', { status: res.status }))
        return
      }
      const createdId = answer.data?.id
      if (!editing && createdId) {
        const why = await saveCustomValues(currentValues(fields, values), async (list) =>
          customFieldValuesApi.update(nickname, { entity_type: kind === 1 ? 'organization' : 'contact', entity_id: createdId, body: list }),
        )
        if (why !== null) {
          setError(t('values.notSaved', { entity: t(kind === 1 ? 'values.organization' : 'values.contact'), reason: why }))
          return
        }
      }
      if (!editing && pendingLogo && answer.data?.id) {
        const up = await contactsApi.uploadLogo(nickname, { contact_id: answer.data.id, body: pendingLogo })
        if (!up.ok) {
          const why = ((await up.json().catch(() => ({}))) as { message?: string }).message || String(up.status)
          setError(t('form.logoNotSaved', { reason: why }))
          return
        }
      }
      await client.invalidateQueries({ queryKey: keyPrefix(nickname, AREA) })
      notificationCentre.shortToast(
        t(editing ? (kind === 1 ? 'form.orgUpdated' : 'form.updated') : kind === 1 ? 'form.orgCreated' : 'form.created'),
        'success',
      )
      navigate(`/${nickname}/${base}`)
    } catch (err) {
      setError((err as Error).message)
    } finally {
      setSaving(false)
    }
  }

  const labelSelect = (kindIndex: number, value: string, onChange: (v: string) => void) => (
    <Select
      aria-label={t('form.label')}
      placeholder={t('form.label')}
      data={labels[kindIndex]?.data ?? []}
      value={value || null}
      onChange={(v) => onChange(v ?? '')}
      w={140}
    />
  )

  return (
    <Stack p="md" gap="md" maw={960}>
      <Group justify="space-between">
        <div>
          <Title order={2}>
            {t(kind === 1 ? (editing ? 'form.orgEditTitle' : 'form.orgCreateTitle') : editing ? 'form.editTitle' : 'form.createTitle')}
          </Title>
          <Text c="dimmed">
            {t(kind === 1 ? (editing ? 'form.orgEditText' : 'form.orgCreateText') : editing ? 'form.editText' : 'form.createText')}
          </Text>
        </div>
        <Button variant="default" onClick={() => navigate(-1)}>
          {t('action.back')}
        </Button>
      </Group>
      {error ? <Alert color="red">{error}</Alert> : null}
      <Card withBorder>
        <Title order={4} mb="sm">
          {t('form.basic')}
        </Title>
        {kind === 1 ? (
          <Group align="flex-start" mb="sm">
            <LogoPicker
              logoUrl={record.logo_url ?? ''}
              onLogoUrl={(url) => setRecord((r) => ({ ...r, logo_url: url }))}
              onPending={setPendingLogo}
              {...(editing && id
                ? {
                    upload: async (file: File) => {
                      const res = await contactsApi.uploadLogo(nickname, { contact_id: id, body: file })
                      const b = (await res.json().catch(() => ({}))) as { success?: boolean; message?: string; data?: { logo_url?: string } }
                      if (!res.ok || b.success !== true) throw new Error(b.message || t('logo.uploadFailed', { status: res.status }))
                      return b.data?.logo_url ?? ''
                    },
                    remove: async () => {
                      const res = await contactsApi.removeLogo(nickname, { contact_id: id })
                      if (!res.ok)
                        throw new Error(
                          ((await res.json().catch(() => ({}))) as { message?: string }).message || t('logo.removeFailed', { status: res.status }),
                        )
                    },
                  }
                : {})}
            />
          </Group>
        ) : null}
        <SimpleGrid cols={{ base: 1, sm: 2 }}>
          {kind === 0 ? (
            <>
              <Select
                label={t('form.title')}
                placeholder={t('form.select')}
                data={TITLES}
                value={record.title || null}
                onChange={(v) => setRecord((r) => ({ ...r, title: v ?? '' }))}
              />
              <TextInput label={t('form.firstName')} placeholder={t('form.firstName')} value={record.first_name ?? ''} onChange={set('first_name')} />
              <TextInput label={t('form.lastName')} placeholder={t('form.lastName')} value={record.last_name ?? ''} onChange={set('last_name')} />
            </>
          ) : null}
          <TextInput
            required
            label={t(kind === 1 ? 'form.orgName' : 'form.companyName')}
            placeholder={t(kind === 1 ? 'form.orgNamePlaceholder' : 'form.companyName')}
            value={record.company_name ?? ''}
            onChange={set('company_name')}
          />
          <TextInput
            label={t('form.code')}
            placeholder={kind === 1 ? 'e.g. QX-1496' : 'CONT-00001'}
            value={record.code ?? ''}
            readOnly={!editing}
            onChange={set('code')}
          />
        </SimpleGrid>
      </Card>

      <SectionCard
        title={t('form.phones')}
        text={t('form.phonesText')}
        action={<AddButton onClick={() => setPhones((p) => [...p, newPhone(p.length === 0)])} />}
      >
        <Stack gap="xs">
          {phones.map((p, i) => (
            <Group key={i} wrap="nowrap" align="flex-end">
              <Radio aria-label={t('form.primary')} checked={p.is_primary} onChange={() => setPhones((all) => choosePrimary(all, i))} />
              {labelSelect(1, p.attribute_id, (v) => setPhones((all) => all.map((x, j) => (j === i ? { ...x, attribute_id: v } : x))))}
              <Select
                aria-label={t('form.country')}
                placeholder={t('form.country')}
                searchable
                data={countryChoices}
                value={p.country_id || null}
                onChange={(v) => {
                  const prefix = countries.data?.find((c) => c.id === v)?.phone_number_code
                  setPhones((all) => all.map((x, j) => (j === i ? { ...x, country_id: v ?? '', number: withCountryPrefix(x.number, prefix) } : x)))
                }}
                w={180}
              />
              <TextInput
                aria-label={t('form.phone')}
                placeholder={t('form.phone')}
                style={{ flex: 1 }}
                value={p.number}
                onChange={(e) => {
                  const v = e.currentTarget.value
                  setPhones((all) => all.map((x, j) => (j === i ? { ...x, number: v } : x)))
                }}
                onBlur={() => void validatePhone(i)}
                onKeyDown={(e) => e.key === 'Enter' && setPhones((all) => [...all, newPhone(false)])}
              />
              {phones.length > 1 ? <RemoveButton onClick={() => setPhones((all) => removeEntry(all, i))} /> : null}
            </Group>
          ))}
        </Stack>
      </SectionCard>

      {kind === 0 || !editing ? (
        <SectionCard
          title={t('form.emails')}
          text={t('form.emailsText')}
          action={<AddButton onClick={() => setEmails((m) => [...m, newEmail(m.length === 0)])} />}
        >
          <Stack gap="xs">
            {emails.map((m, i) => (
              <Group key={i} wrap="nowrap" align="flex-end">
                <Radio aria-label={t('form.primary')} checked={m.is_primary} onChange={() => setEmails((all) => choosePrimary(all, i))} />
                {labelSelect(0, m.attribute_id, (v) => setEmails((all) => all.map((x, j) => (j === i ? { ...x, attribute_id: v } : x))))}
                <TextInput
                  type="email"
                  aria-label={t('form.email')}
                  placeholder={t('form.email')}
                  style={{ flex: 1 }}
                  value={m.email}
                  onChange={(e) => {
                    const v = e.currentTarget.value
                    setEmails((all) => all.map((x, j) => (j === i ? { ...x, email: v } : x)))
                  }}
                />
                {emails.length > 1 ? <RemoveButton onClick={() => setEmails((all) => removeEntry(all, i))} /> : null}
              </Group>
            ))}
          </Stack>
        </SectionCard>
      ) : null}

      <SectionCard
        title={t('form.addresses')}
        text={t('form.addressesText')}
        action={<AddButton onClick={() => setAddresses((a) => [...a, newAddress()])} />}
      >
        <Stack gap="md">
          {addresses.map((a, i) => {
            const country = countries.data?.find((c) => c.id === a.country_id)
            const patch = (p: Partial<AddressEntry>) => setAddresses((all) => all.map((x, j) => (j === i ? { ...x, ...p } : x)))
            const field = (key: keyof AddressEntry, label: string) => (
              <TextInput
                label={label}
                placeholder={label}
                value={(a[key] as string) ?? ''}
                onChange={(e) => patch({ [key]: e.currentTarget.value })}
              />
            )
            return (
              <Card key={i} withBorder padding="sm">
                <Group justify="space-between" mb="xs">
                  <Text fw={600}>{t('form.addressN', { n: i + 1 })}</Text>
                  <Group gap="xs">
                    {labelSelect(2, a.attribute_id, (v) => patch({ attribute_id: v }))}
                    <Select
                      aria-label={t('form.country')}
                      placeholder={t('form.country')}
                      searchable
                      data={countryChoices}
                      value={a.country_id || null}
                      onChange={(v) => patch({ country_id: v ?? '', region: '', postal_code: '' })}
                      w={180}
                    />
                    {kind === 0 ? (
                      <Button variant="default" leftSection={<IconMap2 size={14} />} onClick={() => setMapRow(i)}>
                        {t('map.button')}
                      </Button>
                    ) : null}
                    {addresses.length > 1 ? <RemoveButton onClick={() => setAddresses((all) => all.filter((_, j) => j !== i))} /> : null}
                  </Group>
                </Group>
                <SimpleGrid cols={{ base: 1, sm: 2 }}>
                  {field('line1', t('form.line1'))}
                  {field('line2', t('form.line2'))}
                  {field('city', t('form.city'))}
                  {field('region', country?.region_label || t('form.region'))}
                  {field('postal_code', country?.postal_label || t('form.postal'))}
                  {kind === 0 ? (
                    <>
                      {field('latitude', t('form.latitude'))}
                      {field('longitude', t('form.longitude'))}
                    </>
                  ) : null}
                </SimpleGrid>
              </Card>
            )
          })}
        </Stack>
      </SectionCard>

      {editing ? null : <CustomValuesSection fields={fields} values={values} onChange={(fid, v) => setValues((all) => ({ ...all, [fid]: v }))} />}

      {mapRow !== null ? (
        <Suspense fallback={null}>
          <MapPicker
            nickname={nickname}
            opened
            latitude={addresses[mapRow]?.latitude ?? ''}
            longitude={addresses[mapRow]?.longitude ?? ''}
            onClose={() => setMapRow(null)}
            onPick={(point) => setAddresses((all) => all.map((x, j) => (j === mapRow ? { ...x, ...point } : x)))}
          />
        </Suspense>
      ) : null}

      <Group justify="flex-end">
        <Button variant="default" onClick={() => navigate(-1)}>
          {t('action.cancel')}
        </Button>
        <Button onClick={() => void save()} loading={saving}>
          {saving ? t('form.saving') : t(kind === 1 ? 'form.saveOrg' : 'form.save')}
        </Button>
      </Group>
    </Stack>
  )
}

export function ContactFormPage() {
  return <RecordFormPage kind={0} />
}

export function OrganizationFormPage() {
  return <RecordFormPage kind={1} />
}
