import { i18n, type Language } from './i18n'
import { ar as coreAr } from './ar'
import { en as coreEn } from './en'

export type { Language }

export const catalogue: Readonly<Record<Language, Readonly<Record<string, string>>>> = { en: coreEn, ar: coreAr }

const RIGHT_TO_LEFT: ReadonlySet<string> = new Set(['ar'])

export function isRightToLeft(language: string): boolean {
  return RIGHT_TO_LEFT.has(language)
}

// A language without an entry falls back to English; a key unknown to both shows as itself.
export function translate(language: string, key: string, namespace = 'core'): string {
  return i18n.getFixedT(language, namespace)(key, { defaultValue: key })
}
