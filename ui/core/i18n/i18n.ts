import i18next from 'i18next'
import { initReactI18next } from 'react-i18next'
import { ar as coreAr } from './ar'
import { en as coreEn } from './en'
import type { Catalogue, Messages } from './messages'

export const LANGUAGES = ['en', 'ar'] as const
export type Language = (typeof LANGUAGES)[number]

// Plurals come from the runtime's plural rules (Arabic has six forms); no message-format parser.
export const i18n = i18next.createInstance()
void i18n.use(initReactI18next).init({
  lng: 'en',
  fallbackLng: 'en',
  supportedLngs: [...LANGUAGES],
  ns: [],
  defaultNS: 'core',
  keySeparator: false,
  nsSeparator: ':',
  interpolation: { escapeValue: false },
  returnNull: false,
  initAsync: false,
  react: { useSuspense: false },
})

const registered = new Map<string, Catalogue>()

/** An area adds its messages under its own name; `t('key')` in that area then finds them. */
export function registerCatalogue<T extends Messages>(namespace: string, catalogue: Catalogue<T>): void {
  registered.set(namespace, catalogue as Catalogue)
  for (const language of LANGUAGES) i18n.addResourceBundle(language, namespace, catalogue[language], true, true)
}

/** Every catalogue registered so far, for completeness checks. */
export function registeredCatalogues(): ReadonlyMap<string, Catalogue> {
  return registered
}

registerCatalogue('core', { en: coreEn, ar: coreAr })
