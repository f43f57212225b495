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
const loaders = new Map<string, () => Promise<Messages>>()
const loads = new Map<string, Promise<void>>()

/** An area adds its messages under its own name; `t('key')` in that area then finds them. */
export function registerCatalogue<T extends Messages>(namespace: string, catalogue: Catalogue<T>): void {
  registered.set(namespace, catalogue as Catalogue)
  i18n.addResourceBundle('en', namespace, catalogue.en, true, true)
  if (typeof catalogue.ar !== 'function') {
    i18n.addResourceBundle('ar', namespace, catalogue.ar, true, true)
    return
  }
  loaders.set(namespace, catalogue.ar)
  // A screen's catalogue that arrives while Arabic is on screen loads at once.
  if (i18n.language === 'ar') void loadCatalogues('ar').catch(() => undefined)
}

/** Every catalogue of `language` not loaded yet; each loads once, a failed one is tried again next time. */
export function loadCatalogues(language: string): Promise<void> {
  if (language !== 'ar') return Promise.resolve()
  const waits = [...loaders].map(([namespace, load]) => {
    let loading = loads.get(namespace)
    if (!loading) {
      loading = load().then((messages) => {
        i18n.addResourceBundle(language, namespace, messages, true, true)
      })
      loading.catch(() => loads.delete(namespace))
      loads.set(namespace, loading)
    }
    return loading
  })
  return Promise.all(waits).then(() => undefined)
}

/** Every catalogue registered so far, for completeness checks. */
export function registeredCatalogues(): ReadonlyMap<string, Catalogue> {
  return registered
}

registerCatalogue('core', { en: coreEn, ar: coreAr })
