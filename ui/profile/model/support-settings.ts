// Addresses behind the help, legal and contact screens. They are deployment settings: the values
// here are the defaults, and a deployment may give its own in the injected configuration.

export interface SupportSettings {
  contactEmail: string
  salesEmail: string
  company: string
  website: string
  privacyUrl: string
  termsUrl: string
  dataDeletionUrl: string
  appStoreId: string
  playStorePackage: string
  hours: string | null
  businessHoursDays: string
  businessHoursTime: string
  social: { key: string; label: string; url: string }[]
}

const DEFAULTS: SupportSettings = {
  contactEmail: 'support@quelt.io',
  salesEmail: 'sales@quelt.io',
  company: 'Quelt',
  website: 'https://quelt.io',
  privacyUrl: 'https://quelt.io/privacy',
  termsUrl: 'https://quelt.io/terms',
  dataDeletionUrl: 'https://quelt.io/data-deletion',
  appStoreId: '0000000000',
  playStorePackage: 'io.quelt.queltdesk',
  hours: null,
  businessHoursDays: '', // the working week, named in the user's language
  businessHoursTime: '09:00 – 17:00',
  social: [
    { key: 'linkedin', label: 'LinkedIn', url: 'https://www.linkedin.com/company/quelt' },
    { key: 'facebook', label: 'Facebook', url: 'https://www.facebook.com/quelt' },
    { key: 'instagram', label: 'Instagram', url: 'https://www.instagram.com/quelt' },
    { key: 'x', label: 'X (Twitter)', url: 'https://x.com/quelt' },
    { key: 'youtube', label: 'YouTube', url: 'https://www.youtube.com/@quelt' },
  ],
}

export function supportSettings(): SupportSettings {
  const injected =
    (typeof window !== 'undefined'
      ? (window.__QUELT_CONFIG__ as unknown as { support?: Partial<SupportSettings> } | undefined)?.support
      : undefined) ?? {}
  return { ...DEFAULTS, ...injected }
}

export function reviewPageUrl(s: SupportSettings, platform: string): string {
  if (platform === 'iOS') return `https://apps.apple.com/app/id${s.appStoreId}?action=write-review`
  if (platform === 'Android') return `https://play.google.com/store/apps/details?id=${s.playStorePackage}`
  return s.website
}

export function hostName(url: string): string {
  try {
    return new URL(url).host
  } catch {
    return url
  }
}
