// The field rules of sign-up, code verification, recovery and the first workspace. Each returns
// message keys of the directory catalogue (with their values), so the screens only place them.

export interface Country {
  id: string
  name: string
  phone_number_code: string
  phone_digit_count: number
  region_type?: string
}

export interface Message {
  key: string
  values?: Record<string, string | number>
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/
const TRIMMED_EMAIL = /^\S+@\S+\.\S+$/

/** The whole text, as typed: something without blanks or "@", "@", the same, ".", the same. */
export function isEmail(text: string): boolean {
  return EMAIL.test(text)
}

export type Json = Record<string, unknown>

function textOf(value: unknown): string | null {
  if (typeof value === 'string' && value.trim() !== '') return value
  if (Array.isArray(value) && value.length > 0) return value.map(String).join(', ')
  if (value !== null && typeof value === 'object') {
    const parts = Object.values(value as Json).flatMap((v) => (Array.isArray(v) ? v.map(String) : [String(v)]))
    return parts.length > 0 ? parts.join(', ') : null
  }
  return null
}

/** The first of the answer's members that holds a text. */
export function firstText(answer: Json, ...keys: string[]): string | null {
  for (const key of keys) {
    const found = textOf(answer[key])
    if (found) return found
  }
  return null
}

export interface SignUpForm {
  firstName: string
  lastName: string
  username: string
  email: string
  password: string
  confirmPassword: string
  phone: string
}

export type SignUpField = 'firstName' | 'lastName' | 'username' | 'email' | 'phone' | 'country' | 'general'

export function phoneLength(country: Country | null): number {
  return country ? country.phone_digit_count + country.phone_number_code.length : 0
}

/** Every failing rule of the sign-up form, by the place its message goes. */
export function signUpErrors(form: SignUpForm, country: Country | null): Partial<Record<SignUpField, Message[]>> {
  const out: Partial<Record<SignUpField, Message[]>> = {}
  const add = (field: SignUpField, key: string, values?: Message['values']) => (out[field] ??= []).push({ key, values })
  if (!form.firstName.trim()) add('firstName', 'signup.firstNameRequired')
  if (!form.lastName.trim()) add('lastName', 'signup.lastNameRequired')
  if (!form.username.trim()) add('username', 'signup.usernameRequired')
  const anyEmpty = [form.firstName, form.lastName, form.username, form.email, form.password, form.confirmPassword, form.phone].some(
    (value) => value.trim() === '',
  )
  if (anyEmpty) add('general', 'signup.fillAll')
  if (form.password && form.password.length < 8) add('general', 'signup.passwordShort')
  if (form.password && form.confirmPassword && form.password !== form.confirmPassword) add('general', 'signup.passwordsDiffer')
  if (!form.email.trim()) add('email', 'signup.emailRequired')
  else if (!isEmail(form.email)) add('email', 'signup.emailInvalid')
  if (!form.phone.trim()) add('phone', 'signup.phoneRequired')
  else {
    const length = phoneLength(country)
    if (`${country?.phone_number_code ?? ''}${form.phone}`.length !== length) add('phone', 'signup.phoneLength', { count: length })
  }
  // Without a country the registration would carry no country and no prefix.
  if (!country) add('country', 'signup.countryRequired')
  return out
}

export function registrationBody(form: SignUpForm, country: Country | null): Json {
  return {
    country_id: country?.id ?? '',
    attribute_id: 'valid-attribute-uuid-from-db',
    email: form.email.trim(),
    first_name: form.firstName.trim(),
    last_name: form.lastName.trim(),
    password: form.password,
    phone_number: `${country?.phone_number_code ?? ''}${form.phone.trim()}`,
    username: form.username.trim(),
  }
}

/** A refused registration: `message` and `errors` joined, whichever are present. */
export function signUpRefusal(answer: Json): string | null {
  const parts = [firstText(answer, 'message'), firstText(answer, 'errors')].filter((p): p is string => p !== null)
  return parts.length > 0 ? parts.join(': ') : null
}

/** Backspace and Delete may not eat into the fixed prefix. */
export function keepsPrefix(value: string, prefix: string, key: string): boolean {
  return prefix !== '' && (key === 'Backspace' || key === 'Delete') && value.startsWith(prefix) && value.length <= prefix.length
}

/** The first two characters of the local part, a "*" for each further one, then the domain. */
export function maskEmail(email: string): string {
  const at = email.indexOf('@')
  if (at < 0) return email
  const local = email.slice(0, at)
  return `${local.slice(0, 2)}${'*'.repeat(Math.max(0, local.length - 2))}${email.slice(at)}`
}

/** Digits only, one per box. */
export function codeDigit(typed: string): string {
  return typed.replace(/\D/g, '').slice(-1)
}

export function resendLink(cooldown: number, type: string, digits: readonly string[]): Message {
  if (cooldown > 0) return { key: 'otp.resendIn', values: { count: cooldown } }
  return { key: type === 'login' && digits.every((d) => d === '') ? 'otp.send' : 'otp.resend' }
}

export function changeEmailErrors(email: string, password: string): { email?: string; password?: string } {
  const out: { email?: string; password?: string } = {}
  if (!TRIMMED_EMAIL.test(email.trim())) out.email = 'otp.changeEmailInvalid'
  if (!password) out.password = 'otp.changePasswordRequired'
  return out
}

export interface ResetForm {
  email: string
  otp: string
  password: string
  confirm: string
}

export function resetBody(form: ResetForm, userId: string | null): Json {
  return {
    otp: form.otp,
    new_password: form.password,
    ...(form.email !== '' ? { email: form.email } : {}),
    ...(userId ? { user_id: userId } : {}),
  }
}

export interface WorkspaceForm {
  nickName: string
  name: string
  email: string
  phone: string
  line1: string
  line2: string
  city: string
  region: string
  postalCode: string
  addressType: string
}

export type WorkspaceField = 'nickName' | 'name' | 'email' | 'country' | 'phone' | 'addressType'

/** The form's own rules, checked before any request. */
export function workspaceErrors(form: WorkspaceForm, country: Country | null): Partial<Record<WorkspaceField, string>> {
  const out: Partial<Record<WorkspaceField, string>> = {}
  const nick = form.nickName.trim()
  if (!nick) out.nickName = 'workspace.required'
  else if (nick.length < 4 || nick.length > 20) out.nickName = 'workspace.nickLength'
  const name = form.name.trim()
  if (!name) out.name = 'workspace.required'
  else if (name.length < 4 || name.length > 50) out.name = 'workspace.nameLength'
  if (!form.email.trim()) out.email = 'workspace.required'
  else if (!TRIMMED_EMAIL.test(form.email.trim())) out.email = 'workspace.emailInvalid'
  if (!country) out.country = 'workspace.required'
  if (!form.phone.trim()) out.phone = 'workspace.required'
  if (!form.addressType) out.addressType = 'workspace.required'
  return out
}

export function hasRegion(country: Country | null): boolean {
  const region = country?.region_type ?? ''
  return region !== '' && region !== 'NoRegion'
}

export function workspaceBody(form: WorkspaceForm, country: Country | null, appId: string): Json {
  return {
    app_id: appId,
    name: form.name.trim(),
    nick_name: form.nickName.trim(),
    email: form.email.trim(),
    phone_number: form.phone,
    address: {
      line1: form.line1,
      line2: form.line2,
      city: form.city,
      region: hasRegion(country) ? form.region : '',
      postal_code: form.postalCode,
      country_id: country?.id ?? '',
      attribute_id: form.addressType,
      latitude: '',
      longitude: '',
    },
  }
}

/** The address type the form starts with: the one named "Work", else the first. */
export function presetAddressType(types: readonly { id: string; name: string }[]): string {
  return (types.find((t) => t.name === 'Work') ?? types[0])?.id ?? ''
}
