import { useSyncExternalStore } from 'react'
import { isRightToLeft, translate } from './catalogue'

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
  const tag = navigator.languages?.[0] ?? navigator.language
  return tag ? (tag.split('-')[0] ?? '').toLowerCase() || null : null
}

// Stored choice, else the system's preferred language, else English.
export function languageFrom(storedValue: string | null, systemTag: string | null): string {
  return storedValue?.trim() || systemTag || 'en'
}

export function currentLanguage(): string {
  return languageFrom(stored(), preferred())
}

const listeners = new Set<() => void>()

export function applyLanguage(language: string = currentLanguage()): void {
  if (typeof document === 'undefined') return
  document.documentElement.lang = language
  document.documentElement.dir = isRightToLeft(language) ? 'rtl' : 'ltr'
}

export function setLanguage(language: string): void {
  try {
    localStorage.setItem(LANGUAGE_KEY, language)
  } catch {
    // An unwritable store still switches this page.
  }
  applyLanguage(language)
  listeners.forEach((listener) => listener())
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function t(key: string): string {
  return translate(currentLanguage(), key)
}

export function useTranslate(): (key: string) => string {
  const language = useSyncExternalStore(subscribe, currentLanguage, () => 'en')
  return (key) => translate(language, key)
}

// The catalogue ships with the bundle; the promise keeps callers independent of that.
export function catalogueReady(): Promise<void> {
  return Promise.resolve()
}
