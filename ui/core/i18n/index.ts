export { catalogue, translate, isRightToLeft } from './catalogue'
export { i18n, registerCatalogue, registeredCatalogues, loadCatalogues, LANGUAGES, type Language } from './i18n'
export type { Catalogue, Messages, Translation } from './messages'
export {
  LANGUAGE_KEY,
  languageFrom,
  supportedLanguage,
  currentLanguage,
  applyLanguage,
  setLanguage,
  t,
  useT,
  useTranslate,
  useLanguage,
  catalogueReady,
} from './language'
export { Fill, UserText, Verbatim, isolate, plainAddress } from './user-text'
export { formatNumber, formatDateTime, formatTime, formatUnit, formatDuration, type DurationUnit } from './format'
