export { catalogue, translate, isRightToLeft, type Language } from './catalogue'
export {
  LANGUAGE_KEY,
  languageFrom,
  currentLanguage,
  applyLanguage,
  setLanguage,
  t,
  useTranslate,
  catalogueReady,
} from './language'
