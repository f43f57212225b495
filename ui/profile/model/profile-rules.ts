// Rules of the profile, password, avatar, account-closing and contact screens, as message keys of
// the profile catalogue.

export interface Country {
  id: string
  name: string
  phone_number_code: string
  phone_digit_count: number
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

export interface ProfileForm {
  firstName: string
  lastName: string
  username: string
  email: string
  phone: string
  countryId: string
}

export type ProfileField = 'firstName' | 'lastName' | 'username' | 'email' | 'phone'
export interface Problem {
  key: string
  values?: Record<string, string | number>
}

export function profileErrors(form: ProfileForm, country: Country | null): Partial<Record<ProfileField, Problem>> {
  const out: Partial<Record<ProfileField, Problem>> = {}
  if (!form.firstName.trim()) out.firstName = { key: 'edit.firstNameRequired' }
  if (!form.lastName.trim()) out.lastName = { key: 'edit.lastNameRequired' }
  if (!form.username.trim()) out.username = { key: 'edit.usernameRequired' }
  if (!form.email.trim()) out.email = { key: 'edit.emailRequired' }
  else if (!EMAIL.test(form.email.trim())) out.email = { key: 'edit.emailInvalid' }
  const phone = form.phone.trim()
  if (!phone) out.phone = { key: 'edit.phoneRequired' }
  else if (!country) out.phone = { key: 'edit.countryRequired' }
  else if (country.phone_digit_count > 0 && phone.length !== country.phone_digit_count)
    out.phone = { key: 'edit.phoneLength', values: { count: country.phone_digit_count } }
  return out
}

/** Where a refusal of the profile save goes, by what it speaks of. */
export function profileRefusalPlace(text: string): 'username' | 'phone' | 'form' {
  const lower = text.toLowerCase()
  if (lower.includes('username')) return 'username'
  if (lower.includes('phone') || lower.includes('country')) return 'phone'
  return 'form'
}

/** The national number without the country's prefix, when it starts with it. */
export function withoutPrefix(number: string, prefix: string): string {
  return prefix && number.startsWith(prefix) ? number.slice(prefix.length) : number
}

export interface PasswordForm {
  current: string
  next: string
  confirm: string
}

/** The first failing rule of each field. */
export function passwordErrors(form: PasswordForm): Partial<Record<keyof PasswordForm, string>> {
  const out: Partial<Record<keyof PasswordForm, string>> = {}
  if (!form.current) out.current = 'password.currentRequired'
  const n = form.next
  if (!n) out.next = 'password.newRequired'
  else if (n.length < 8 || n.length > 100) out.next = 'password.length'
  else if (!/[A-Z]/.test(n)) out.next = 'password.upper'
  else if (!/[a-z]/.test(n)) out.next = 'password.lower'
  else if (!/[0-9]/.test(n)) out.next = 'password.digit'
  else if (n === form.current) out.next = 'password.same'
  if (!form.confirm) out.confirm = 'password.confirmRequired'
  else if (form.confirm !== n) out.confirm = 'password.mismatch'
  return out
}

export function passwordRefusalPlace(text: string): keyof PasswordForm | 'form' {
  const lower = text.toLowerCase()
  if (lower.includes('current password')) return 'current'
  if (lower.includes('match')) return 'confirm'
  if (lower.includes('password must')) return 'next'
  return 'form'
}

export const AVATAR_CHOSEN_MAX = 26_214_400
export const AVATAR_SENT_MAX = 5_242_880

/** Why a chosen file cannot be an avatar, or null. */
export function avatarProblem(file: { name: string; type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return 'avatar.notImage'
  const jpegOrPng = /\.(jpe?g|png)$/i.test(file.name) || file.type === 'image/jpeg' || file.type === 'image/png'
  if (!jpegOrPng) return 'avatar.onlyJpgPng'
  if (file.size > AVATAR_CHOSEN_MAX) return 'avatar.tooBig'
  return null
}

export function sameEmail(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase()
}

export function canDelete(accountEmail: string, typed: string, password: string, ticked: boolean, busy: boolean): boolean {
  return accountEmail !== '' && sameEmail(accountEmail, typed) && password !== '' && ticked && !busy
}

export function deleteRefusalPlace(text: string): 'password' | 'email' | 'form' {
  const lower = text.toLowerCase()
  if (lower.includes('password')) return 'password'
  if (lower.includes('email')) return 'email'
  return 'form'
}

export interface ContactForm {
  fullName: string
  email: string
  organization: string
  subject: string
  message: string
}

export function contactErrors(form: ContactForm): Partial<Record<keyof ContactForm, Problem>> {
  const out: Partial<Record<keyof ContactForm, Problem>> = {}
  const v = (k: keyof ContactForm) => form[k].trim()
  if (!v('fullName')) out.fullName = { key: 'contact.nameRequired' }
  if (!v('email')) out.email = { key: 'contact.emailRequired' }
  else if (!EMAIL.test(v('email'))) out.email = { key: 'contact.emailInvalid' }
  if (!v('subject')) out.subject = { key: 'contact.subjectRequired' }
  const message = v('message')
  if (!message) out.message = { key: 'contact.messageRequired' }
  else if (message.length < 20) out.message = { key: 'contact.messageShort', values: { count: message.length } }
  return out
}

export function mailto(address: string, subject: string, body: string): string {
  return `mailto:${address}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`
}

export function contactMail(form: ContactForm): { subject: string; body: string } {
  const body = [
    `Name: ${form.fullName.trim()}`,
    `Email: ${form.email.trim()}`,
    `Organization: ${form.organization.trim() || '-'}`,
    '',
    form.message.trim(),
  ].join('\n')
  return { subject: form.subject.trim(), body }
}

export interface AppInfo {
  version: string | null
  build: string | null
  platform: string
  os: string | null
}

export function supportMail(info: AppInfo): { subject: string; body: string } {
  const body = [
    'Name:',
    'Organization:',
    '',
    'Issue:',
    '',
    '------------------------',
    '',
    `App Version: ${info.version ?? 'Unknown'}`,
    `Build Number: ${info.build ?? 'Unknown'}`,
    `Platform: ${info.platform}`,
    `Operating System: ${info.os ?? 'Unknown'}`,
  ].join('\n')
  return { subject: 'Quelt Desk Support Request', body }
}

/** The platform and operating system names of the help page. */
export function platformOf(hosted: boolean, userAgent: string, touchPoints = 0): { platform: string; os: string } {
  if (!hosted) return { platform: 'Web', os: 'Web' }
  const ios = /iphone|ipad|ipod/i.test(userAgent) || (/macintosh/i.test(userAgent) && touchPoints > 1)
  if (ios) {
    const m = userAgent.match(/OS (\d+)[_.](\d+)/)
    return { platform: 'iOS', os: m ? `iOS ${m[1]}.${m[2]}` : 'iPadOS' }
  }
  if (/android/i.test(userAgent)) {
    const m = userAgent.match(/Android ([\d.]+)/i)
    return { platform: 'Android', os: m ? `Android ${m[1]}` : 'Android' }
  }
  if (/windows/i.test(userAgent)) return { platform: 'Desktop', os: 'Windows' }
  if (/mac os|macintosh/i.test(userAgent)) return { platform: 'Desktop', os: 'macOS' }
  if (/linux/i.test(userAgent)) return { platform: 'Desktop', os: 'Linux' }
  return { platform: 'Desktop', os: 'Desktop' }
}

export interface GroupState {
  reports: boolean
  settings: boolean
}

export const GROUPS_KEY = 'account-open-groups'

export function groupStateFrom(text: string | null): GroupState {
  const fallback = { reports: false, settings: true }
  if (!text) return fallback
  try {
    const parsed = JSON.parse(text) as Partial<GroupState>
    return {
      reports: typeof parsed.reports === 'boolean' ? parsed.reports : fallback.reports,
      settings: typeof parsed.settings === 'boolean' ? parsed.settings : fallback.settings,
    }
  } catch {
    return fallback
  }
}

/** The header's name from the token's claims, and its letter. */
export function claimName(claims: Record<string, unknown> | null): { name: string; letter: string } {
  const pick = (k: string) => (typeof claims?.[k] === 'string' && claims[k] !== '' ? (claims[k] as string) : null)
  const name = pick('username') ?? pick('name') ?? 'User'
  return { name, letter: (name[0] ?? 'U').toUpperCase() }
}
