export type Language = 'en' | 'ar'

type Entries = Readonly<Record<string, string>>

export const catalogue: Readonly<Record<Language, Entries>> = {
  en: {
    password: 'Password',
    confirmPassword: 'Confirm Password',
    'Please enter without country code.': 'Please enter without country code.',
    create: 'Create',
    total: 'Total',
    address: 'Address',
    back: 'Back',
  },
  ar: {
    password: 'كلمة السر',
    confirmPassword: 'تأكيد كلمة السر',
    'Please enter without country code.': 'يرجى الإدخال بدون رمز الدولة.',
    create: 'إنشاء',
    total: 'المجموع',
    address: 'العنوان',
    back: 'رجوع',
  },
}

const RIGHT_TO_LEFT: ReadonlySet<string> = new Set(['ar'])

export function isRightToLeft(language: string): boolean {
  return RIGHT_TO_LEFT.has(language)
}

// A language without an entry falls back to English; a key unknown to both shows as itself.
export function translate(language: string, key: string): string {
  const own = (catalogue as Record<string, Entries | undefined>)[language]?.[key]
  return own ?? catalogue.en[key] ?? key
}
