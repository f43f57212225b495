import { afterEach, describe, expect, it } from 'vitest'
import { translate } from './catalogue'
import { i18n, registerCatalogue } from './i18n'
import { currentLanguage, languageFrom, setLanguage } from './language'

afterEach(() => {
  localStorage.clear()
})

describe('message catalogue', () => {
  it.each([
    { language: 'en', key: 'back', text: 'Back' },
    { language: 'ar', key: 'back', text: 'رجوع' },
    { language: 'ar', key: 'confirmPassword', text: 'تأكيد كلمة السر' },
    { language: 'fr', key: 'total', text: 'Total' },
    { language: 'ar', key: 'no such key', text: 'no such key' },
  ])('$language $key → $text', ({ language, key, text }) => {
    expect(translate(language, key)).toBe(text)
  })

  it.each([
    { stored: 'ar', system: 'en', language: 'ar' },
    { stored: null, system: 'ar', language: 'ar' },
    { stored: '', system: null, language: 'en' },
    { stored: null, system: null, language: 'en' },
    { stored: null, system: 'C', language: 'en' },
    { stored: null, system: 'POSIX', language: 'en' },
    { stored: null, system: 'ar_EG.UTF-8', language: 'ar' },
    { stored: 'fr', system: 'ar-EG', language: 'ar' },
    { stored: null, system: 'de-DE', language: 'en' },
  ])('stored $stored, system $system → $language', ({ stored, system, language }) => {
    expect(languageFrom(stored, system)).toBe(language)
  })

  it('lays the page out right to left for Arabic and back', async () => {
    await setLanguage('ar')
    expect(currentLanguage()).toBe('ar')
    expect([document.documentElement.dir, document.documentElement.lang]).toEqual(['rtl', 'ar'])
    await setLanguage('en')
    expect([document.documentElement.dir, document.documentElement.lang]).toEqual(['ltr', 'en'])
  })

  it('loads an Arabic catalogue only when Arabic is chosen, and tries a failed one again', async () => {
    let calls = 0
    let fail = true
    registerCatalogue('lazy-test', {
      en: { hello: 'Hello' },
      ar: async () => {
        calls += 1
        if (fail) throw new Error('chunk missing')
        return { hello: 'مرحبا' }
      },
    })
    const hello = () => i18n.t('hello', { ns: 'lazy-test' })
    expect([hello(), calls]).toEqual(['Hello', 0])
    await setLanguage('ar')
    expect([hello(), calls, document.documentElement.lang]).toEqual(['Hello', 1, 'ar'])
    fail = false
    await setLanguage('en')
    await setLanguage('ar')
    expect([hello(), calls]).toEqual(['مرحبا', 2])
    await setLanguage('ar')
    expect(calls).toBe(2)
    await setLanguage('en')
  })
})
