import { IconCheck } from '@tabler/icons-react'
import { LANGUAGES, setLanguage, useLanguage, useT } from '../../core'
import { ProfilePage, Row, Section } from './profile-page'

const NATIVE: Record<string, string> = { en: 'English', ar: 'العربية' }

// A language by its name in the interface's own language ("الإنجليزية" while in Arabic).
const nameIn = (language: string, code: string) => new Intl.DisplayNames([language], { type: 'language' }).of(code) ?? code

// The same choice as the account menu's: one stored language for the whole interface.
export function LanguagePage() {
  const t = useT('profile')
  const chosen = useLanguage()
  return (
    <ProfilePage title={t('language.title')}>
      <Section title={t('language.title')}>
        {LANGUAGES.map((code) => (
          <Row
            key={code}
            title={nameIn(chosen, code)}
            subtitle={NATIVE[code] !== nameIn(chosen, code) ? <span lang={code}>{NATIVE[code]}</span> : undefined}
            onClick={() => setLanguage(code)}
            right={code === chosen ? <IconCheck size={18} aria-label="✓" /> : <span />}
          />
        ))}
      </Section>
    </ProfilePage>
  )
}

export function NotificationsPage() {
  const t = useT('profile')
  return (
    <ProfilePage title={t('notifications.title')}>
      <Section title={t('notifications.title')}>
        <Row title={t('notifications.onOff')} subtitle={t('notifications.onOffText')} />
        <Row title={t('notifications.kept')} subtitle={t('notifications.keptText')} />
      </Section>
    </ProfilePage>
  )
}
