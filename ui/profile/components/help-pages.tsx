import {
  Accordion,
  Alert,
  Anchor,
  Button,
  Card,
  Group,
  SimpleGrid,
  Stack,
  Text,
  Textarea,
  TextInput,
  Title,
  ActionIcon,
  Container,
} from '@mantine/core'
import { IconBrandFacebook, IconBrandInstagram, IconBrandLinkedin, IconBrandX, IconBrandYoutube, IconMail, IconWorld } from '@tabler/icons-react'
import { useEffect, useState, type ComponentType } from 'react'
import { useParams } from 'react-router'
import { applicationVersion, formatDateTime, insideHost, navigate, openExternalUrl, UserText, useT, Verbatim } from '../../core'
import { contactErrors, contactMail, mailto, platformOf, supportMail, type AppInfo, type ContactForm } from '../model/profile-rules'
import { hostName, supportSettings } from '../model/support-settings'
import { ProfilePage, Row, Section } from './profile-page'

function useDocumentTitle(title: string): void {
  useEffect(() => {
    const before = document.title
    document.title = title
    return () => {
      document.title = before
    }
  }, [title])
}

function useAppInfo(): AppInfo {
  const [info, setInfo] = useState<AppInfo>({ version: null, build: null, platform: 'Web', os: null })
  useEffect(() => {
    let live = true
    const { platform, os } = platformOf(insideHost(), navigator.userAgent, navigator.maxTouchPoints)
    void applicationVersion().then((v) => live && setInfo({ version: v.version, build: v.build ?? null, platform, os }))
    return () => {
      live = false
    }
  }, [])
  return info
}

const open = (url: string) => () => void openExternalUrl(url)

// 2024-01-01 was a Monday: the week's days by name in the interface's language.
const weekday = (n: number) => formatDateTime(Date.UTC(2024, 0, n), { weekday: 'long', timeZone: 'UTC' })

/** Office hours a deployment configured, as written; without them, Monday to Friday in the user's language. */
function BusinessHours({ days, time, separator }: { days: string; time: string; separator: string }) {
  return (
    <>
      {days ? <UserText>{days}</UserText> : `${weekday(1)} – ${weekday(5)}`}
      {separator}
      <Verbatim>{time}</Verbatim>
    </>
  )
}

function Collapsibles({ items }: { items: readonly (readonly [string, string, Record<string, string>?])[] }) {
  const t = useT('profile')
  return (
    <Accordion multiple variant="separated" radius="md">
      {items.map(([q, a, values]) => (
        <Accordion.Item key={q} value={q}>
          <Accordion.Control>{t(q)}</Accordion.Control>
          <Accordion.Panel>
            <Text size="sm">{t(a, values ?? {})}</Text>
          </Accordion.Panel>
        </Accordion.Item>
      ))}
    </Accordion>
  )
}

export function HelpSupportPage() {
  const t = useT('profile')
  const s = supportSettings()
  const info = useAppInfo()
  useDocumentTitle('Help & Support · Quelt Desk')
  const report = supportMail(info)
  const faq = [1, 2, 3, 4, 5, 6, 7, 8].map((n) => [`help.q${n}`, `help.a${n}`, { support: s.contactEmail }] as const)
  const tips = [1, 2, 3, 4, 5, 6].map((n) => [`help.p${n}`, `help.s${n}`] as const)
  return (
    <ProfilePage title={t('page.help')}>
      <Section title={t('help.contactSupport')}>
        <Row title={t('help.supportEmail')} subtitle={<Verbatim>{s.contactEmail}</Verbatim>} onClick={open(`mailto:${s.contactEmail}`)} />
        <Row title={t('help.website')} subtitle={<Verbatim>{s.website}</Verbatim>} onClick={open(s.website)} />
        <Row title={t('help.hours')} subtitle={s.hours ?? t('help.hoursValue')} />
      </Section>
      <Title order={2} size="h5">
        {t('help.faq')}
      </Title>
      <Collapsibles items={faq} />
      <Title order={2} size="h5">
        {t('help.troubleshooting')}
      </Title>
      <Collapsibles items={tips} />
      <Section title={t('help.report')}>
        <Stack p="md" pt={0} gap="sm">
          <Text size="sm">{t('help.reportText')}</Text>
          <Button leftSection={<IconMail size={16} />} onClick={open(mailto(s.contactEmail, report.subject, report.body))} w="fit-content">
            {t('help.contactSupport')}
          </Button>
        </Stack>
      </Section>
      <Section title={t('help.appInfo')}>
        <Row title={t('hub.version')} subtitle={info.version ?? '—'} />
        <Row title={t('help.build')} subtitle={info.build ?? '—'} />
        <Row title={t('help.platform')} subtitle={info.platform === 'Web' ? t('help.platformWeb') : <Verbatim>{info.platform}</Verbatim>} />
      </Section>
      <Section title={t('help.links')}>
        <Row title={t('hub.privacy')} onClick={open(s.privacyUrl)} />
        <Row title={t('hub.terms')} onClick={open(s.termsUrl)} />
        <Row title={t('help.website')} subtitle={<Verbatim>{hostName(s.website)}</Verbatim>} onClick={open(s.website)} />
      </Section>
    </ProfilePage>
  )
}

const EMPTY: ContactForm = { fullName: '', email: '', organization: '', subject: '', message: '' }
const SOCIAL_ICONS: Record<string, ComponentType<{ size?: number }>> = {
  linkedin: IconBrandLinkedin,
  facebook: IconBrandFacebook,
  instagram: IconBrandInstagram,
  x: IconBrandX,
  youtube: IconBrandYoutube,
}

function MessageForm({ to }: { to: string }) {
  const t = useT('profile')
  const [form, setForm] = useState(EMPTY)
  const [touched, setTouched] = useState<Partial<Record<keyof ContactForm, boolean>>>({})
  const [submitted, setSubmitted] = useState(false)
  const [sent, setSent] = useState(false)
  const errors = contactErrors(form)
  const valid = Object.keys(errors).length === 0
  const field = (name: keyof ContactForm) => {
    const problem = errors[name]
    const shown = problem && (touched[name] || submitted) ? t(problem.key, problem.values ?? {}) : undefined
    return {
      value: form[name],
      error: shown,
      'aria-invalid': shown ? true : undefined,
      onBlur: () => setTouched((s) => ({ ...s, [name]: true })),
      onChange: (e: { currentTarget: { value: string } }) => {
        const value = e.currentTarget.value
        setForm((f) => ({ ...f, [name]: value }))
      },
    }
  }
  if (sent) {
    return (
      <Stack gap="sm" p="md" pt={0}>
        <Alert color="green" role="status">
          {t('contact.prepared')}
        </Alert>
        <Button
          variant="default"
          w="fit-content"
          onClick={() => {
            setForm(EMPTY)
            setTouched({})
            setSubmitted(false)
            setSent(false)
          }}
        >
          {t('contact.sendAnother')}
        </Button>
      </Stack>
    )
  }
  return (
    <form
      noValidate
      onSubmit={(e) => {
        e.preventDefault()
        setSubmitted(true)
        if (!valid) return
        const mail = contactMail(form)
        void openExternalUrl(mailto(to, mail.subject, mail.body))
        setSent(true)
      }}
    >
      <Stack gap="sm" p="md" pt={0}>
        <TextInput label={t('contact.fullName')} placeholder={t('contact.fullNamePlaceholder')} {...field('fullName')} />
        <TextInput label={t('contact.email')} type="email" placeholder={t('contact.emailPlaceholder')} {...field('email')} />
        <TextInput label={t('contact.organization')} placeholder={t('contact.organizationPlaceholder')} {...field('organization')} />
        <TextInput label={t('contact.subject')} placeholder={t('contact.subjectPlaceholder')} {...field('subject')} />
        <Textarea label={t('contact.message')} placeholder={t('contact.messagePlaceholder')} rows={5} {...field('message')} />
        <Button type="submit" disabled={!valid} w="fit-content">
          {t('contact.send')}
        </Button>
      </Stack>
    </form>
  )
}

export function ContactUsPage() {
  const t = useT('profile')
  const { nickname = '' } = useParams()
  const s = supportSettings()
  useDocumentTitle('Contact Us · Quelt Desk')
  return (
    <ProfilePage title={t('page.contact')}>
      <Section title={t('contact.info')}>
        <Row title={t('contact.company')} subtitle={s.company} />
        <Row title={t('contact.supportEmail')} subtitle={<Verbatim>{s.contactEmail}</Verbatim>} onClick={open(`mailto:${s.contactEmail}`)} />
        <Row title={t('contact.salesEmail')} subtitle={<Verbatim>{s.salesEmail}</Verbatim>} onClick={open(`mailto:${s.salesEmail}`)} />
        <Row title={t('contact.website')} subtitle={<Verbatim>{s.website}</Verbatim>} onClick={open(s.website)} />
        <Row title={t('contact.hours')} subtitle={<BusinessHours days={s.businessHoursDays} time={s.businessHoursTime} separator={'\n'} />} />
      </Section>
      <Section title={t('contact.form')}>
        <MessageForm to={s.contactEmail} />
      </Section>
      <Section title={t('contact.office')}>
        <Stack gap={6} p="md" pt={0}>
          <Text size="sm">
            {t('contact.officeCompany')} {s.company}
          </Text>
          <Group gap={4}>
            <Text size="sm">{t('contact.officeWebsite')}</Text>
            <Anchor component="button" type="button" size="sm" onClick={open(s.website)}>
              <Verbatim>{s.website}</Verbatim>
            </Anchor>
          </Group>
          <Group gap={4}>
            <Text size="sm">{t('contact.officeEmail')}</Text>
            <Anchor component="button" type="button" size="sm" onClick={open(`mailto:${s.contactEmail}`)}>
              <Verbatim>{s.contactEmail}</Verbatim>
            </Anchor>
          </Group>
          <Text size="sm">
            {t('contact.officeHours')} <BusinessHours days={s.businessHoursDays} time={s.businessHoursTime} separator=", " />
          </Text>
          <Text size="sm">
            {t('contact.officeAddress')} {t('contact.addressSoon')}
          </Text>
        </Stack>
      </Section>
      <Section title={t('contact.quickLinks')}>
        <Row title={t('hub.help')} onClick={() => void navigate(`/${nickname}/help-support`)} />
        <Row title={t('hub.privacy')} onClick={open(s.privacyUrl)} />
        <Row title={t('hub.terms')} onClick={open(s.termsUrl)} />
      </Section>
      <Section title={t('contact.follow')}>
        <Group p="md" pt={0} gap="xs">
          {s.social.map(({ key, label, url }) => {
            const Icon = SOCIAL_ICONS[key] ?? IconWorld
            return (
              <ActionIcon key={key} variant="default" size="lg" aria-label={label} title={label} onClick={open(url)}>
                <Icon size={18} />
              </ActionIcon>
            )
          })}
        </Group>
      </Section>
    </ProfilePage>
  )
}

export function PublicContactPage() {
  const t = useT('profile')
  const s = supportSettings()
  useDocumentTitle('Contact | Quelt Desk')
  return (
    <Container size="md" py="xl">
      <Stack gap="md">
        <Title order={1}>{t('public.title')}</Title>
        <Text c="dimmed">{t('public.intro')}</Text>
        <SimpleGrid cols={{ base: 1, sm: 2 }}>
          <Card withBorder radius="md" p="lg">
            <Title order={2} size="h4">
              {t('public.emailUs')}
            </Title>
            <Anchor href={`mailto:${s.contactEmail}`} onClick={(e) => (e.preventDefault(), void openExternalUrl(`mailto:${s.contactEmail}`))}>
              <Verbatim>{s.contactEmail}</Verbatim>
            </Anchor>
            <Text size="sm" c="dimmed" mt="xs">
              {t('public.reply')}
            </Text>
          </Card>
          <Card withBorder radius="md" p="lg">
            <Title order={2} size="h4">
              {t('public.inApp')}
            </Title>
            <Text size="sm" mt="xs">
              {t('public.inAppText')}
            </Text>
          </Card>
        </SimpleGrid>
      </Stack>
    </Container>
  )
}
