import { useTranslation } from 'react-i18next'
import { isRightToLeft, translate } from './catalogue'
import { i18n, LANGUAGES, loadCatalogues, type Language } from './i18n'

export const LANGUAGE_KEY = 'language'

function stored(): string | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage.getItem(LANGUAGE_KEY)
  } catch {
    return null
  }
}

function preferred(): string | null {
  if (typeof navigator === 'undefined') return null
  return navigator.languages?.[0] ?? navigator.language ?? null
}

// "ar_EG.UTF-8", "ar-EG" and "AR" are Arabic; "C", "POSIX" and languages without a catalogue are English.
export function supportedLanguage(tag: string | null | undefined): Language | null {
  const base =
    (tag ?? '')
      .trim()
      .split(/[-_.@]/)[0]
      ?.toLowerCase() ?? ''
  return (LANGUAGES as readonly string[]).includes(base) ? (base as Language) : null
}

// Stored choice, else the system's preferred language, else English.
export function languageFrom(storedValue: string | null, systemTag: string | null): Language {
  return supportedLanguage(storedValue) ?? supportedLanguage(systemTag) ?? 'en'
}

export function currentLanguage(): Language {
  return languageFrom(stored(), preferred())
}

// The page turns once the language's messages are there; messages that failed to load show in English.
export async function applyLanguage(language: Language = currentLanguage()): Promise<void> {
  await loadCatalogues(language).catch(() => undefined)
  if (i18n.language !== language) await i18n.changeLanguage(language)
  if (typeof document === 'undefined') return
  document.documentElement.lang = language
  document.documentElement.dir = isRightToLeft(language) ? 'rtl' : 'ltr'
}

export function setLanguage(language: string): Promise<void> {
  const chosen = supportedLanguage(language) ?? 'en'
  try {
    localStorage.setItem(LANGUAGE_KEY, chosen)
  } catch {
    // An unwritable store still switches this page.
  }
  return applyLanguage(chosen)
}

/** Outside components: a core message in the current language. */
export function t(key: string): string {
  return translate(i18n.language, key)
}

/** A component's messages from its area's catalogue; re-renders when the language changes. */
export function useT(namespace = 'core') {
  return useTranslation(namespace).t
}

export function useTranslate(): (key: string) => string {
  const { t: translateKey } = useTranslation('core')
  return (key) => translateKey(key, { defaultValue: key })
}

export function useLanguage(): Language {
  const { i18n: instance } = useTranslation()
  return supportedLanguage(instance.language) ?? 'en'
}

// English ships with the bundle; other languages' catalogues arrive on demand.
export function catalogueReady(): Promise<void> {
  return loadCatalogues(i18n.language).catch(() => undefined)
}
