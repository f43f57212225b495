import { describe, expect, it } from 'vitest'
import { en } from '../i18n/en'
import {
  changeEmailErrors,
  codeDigit,
  isEmail,
  keepsPrefix,
  maskEmail,
  registrationBody,
  resendLink,
  resetBody,
  signUpErrors,
  signUpRefusal,
  workspaceErrors,
  type Country,
  type SignUpForm,
  type WorkspaceForm,
} from './account-rules'

const text = (key: string, values: Record<string, string | number> = {}) =>
  (en as Record<string, string>)[key]?.replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(values[name]))

const THREE_CHAR_PREFIX: Country = { id: 'c-1', name: 'Land', phone_number_code: '+49', phone_digit_count: 10 }
const FULL: SignUpForm = {
  firstName: 'Pat',
  lastName: 'Doe',
  username: 'pat',
  email: 'pat@example.test',
  password: 'longenough',
  confirmPassword: 'longenough',
  phone: '1234567890',
}

function shown(form: SignUpForm, country: Country | null = THREE_CHAR_PREFIX): Record<string, (string | undefined)[]> {
  return Object.fromEntries(
    Object.entries(signUpErrors(form, country)).map(([field, list]) => [field, (list ?? []).map((m) => text(m.key, m.values))]),
  )
}

describe('sign-up rules', () => {
  it.each([
    ['a complete form', {}, {}],
    ['a 7-character password', { password: 'sevench', confirmPassword: 'sevench' }, { general: ['Password must be at least 8 characters long.'] }],
    ['different confirmation', { confirmPassword: 'otherthing' }, { general: ['Passwords do not match.'] }],
    ['a 10-digit number after a 3-character prefix', { phone: '1234567890' }, {}],
    ['a 9-digit number after a 3-character prefix', { phone: '123456789' }, { phone: ['Phone number must be 13 digits.'] }],
    ['blank e-mail', { email: '   ' }, { email: ['Email is required.'], general: ['please fill in all the fields.'] }],
    ['no dot after the at sign', { email: 'pat@example' }, { email: ['Please enter a valid email address.'] }],
    ['blanks around the e-mail', { email: ' pat@example.test' }, { email: ['Please enter a valid email address.'] }],
    ['only the username missing', { username: '' }, { username: ['user name is required'], general: ['please fill in all the fields.'] }],
  ])('%s', (_, change, expected) => {
    expect(shown({ ...FULL, ...change })).toEqual(expected)
  })

  it('every field empty shows each message', () => {
    const empty = { firstName: '', lastName: '', username: '', email: '', password: '', confirmPassword: '', phone: '' }
    expect(shown(empty)).toEqual({
      firstName: ['First name is required'],
      lastName: ['Last name is required'],
      username: ['user name is required'],
      general: ['please fill in all the fields.'],
      email: ['Email is required.'],
      phone: ['Phone number is required.'],
    })
  })

  it('no country cannot be submitted', () => {
    expect(shown(FULL, null)['country']).toEqual(['Please select a country.'])
  })

  it('the request carries the trimmed fields and the prefixed number', () => {
    expect(registrationBody({ ...FULL, firstName: ' Pat ', phone: ' 1234567890 ' }, THREE_CHAR_PREFIX)).toEqual({
      country_id: 'c-1',
      attribute_id: 'valid-attribute-uuid-from-db',
      email: 'pat@example.test',
      first_name: 'Pat',
      last_name: 'Doe',
      password: 'longenough',
      phone_number: '+491234567890',
      username: 'pat',
    })
  })

  it.each([
    [{ message: 'Validation failed', errors: 'Username taken' }, 'Validation failed: Username taken'],
    [{ message: 'Validation failed' }, 'Validation failed'],
    [{ errors: 'Only errors' }, 'Only errors'],
    [{}, null],
  ])('refusal %j reads %s', (answer, expected) => {
    expect(signUpRefusal(answer)).toBe(expected)
  })

  it.each([
    ['+49', 'Backspace', true],
    ['+49', 'Delete', true],
    ['+491', 'Backspace', false],
    ['+49', 'a', false],
  ])('the prefix guard with %s and %s', (value, key, kept) => {
    expect(keepsPrefix(value, '+49', key)).toBe(kept)
  })
})

describe('code verification rules', () => {
  it.each([
    ['abcdefg@example.test', 'ab*****@example.test'],
    ['ab@example.test', 'ab@example.test'],
    ['a@example.test', 'a@example.test'],
    ['no-at-sign', 'no-at-sign'],
  ])('%s is shown as %s', (email, masked) => {
    expect(maskEmail(email)).toBe(masked)
  })

  it.each([
    [60, 'login', ['', '', '', '', '', ''], 'Resend OTP in 60s'],
    [1, 'signup', ['1', '', '', '', '', ''], 'Resend OTP in 1s'],
    [0, 'login', ['', '', '', '', '', ''], 'Send OTP'],
    [0, 'login', ['4', '', '', '', '', ''], 'Resend OTP'],
    [0, 'signup', ['', '', '', '', '', ''], 'Resend OTP'],
  ])('cooldown %i for %s', (cooldown, type, digits, label) => {
    const link = resendLink(cooldown, type, digits)
    expect(text(link.key, link.values)).toBe(label)
  })

  it.each([
    ['7', '7'],
    ['x', ''],
    ['12', '2'],
  ])('the box keeps digits only: %s → %s', (typed, kept) => {
    expect(codeDigit(typed)).toBe(kept)
  })

  it.each([
    [' new@example.test ', 'pw', {}],
    ['new@example', 'pw', { email: 'otp.changeEmailInvalid' }],
    ['new@example.test', '', { password: 'otp.changePasswordRequired' }],
  ])('change of e-mail %s', (email, password, expected) => {
    expect(changeEmailErrors(email, password)).toEqual(expected)
  })
})

describe('recovery and workspace rules', () => {
  it('the reset request leaves out an empty e-mail and a missing user id', () => {
    expect(resetBody({ email: '', otp: '123456', password: 'p', confirm: 'p' }, null)).toEqual({ otp: '123456', new_password: 'p' })
    expect(resetBody({ email: 'a@b.c', otp: '1', password: 'p', confirm: 'p' }, 'u-1')).toEqual({
      otp: '1',
      new_password: 'p',
      email: 'a@b.c',
      user_id: 'u-1',
    })
  })

  const workspace: WorkspaceForm = {
    nickName: 'acme',
    name: 'Acme Support',
    email: 'help@acme.test',
    phone: '5550100',
    line1: '',
    line2: '',
    city: '',
    region: '',
    postalCode: '',
    addressType: 'a-1',
  }
  it.each([
    ['a complete form', {}, {}],
    ['a 3-character nickname', { nickName: 'abc' }, { nickName: 'workspace.nickLength' }],
    ['a 21-character nickname', { nickName: 'a'.repeat(21) }, { nickName: 'workspace.nickLength' }],
    ['a 3-character name', { name: 'Acm' }, { name: 'workspace.nameLength' }],
    ['a 51-character name', { name: 'n'.repeat(51) }, { name: 'workspace.nameLength' }],
    ['no address type', { addressType: '' }, { addressType: 'workspace.required' }],
    ['a malformed e-mail', { email: 'help@acme' }, { email: 'workspace.emailInvalid' }],
  ])('%s', (_, change, expected) => {
    expect(workspaceErrors({ ...workspace, ...change }, THREE_CHAR_PREFIX)).toEqual(expected)
  })

  it('an e-mail is one run without blanks or at signs on each side of the at sign', () => {
    expect([isEmail('a@b.c'), isEmail('a@@b.c'), isEmail('a b@c.d'), isEmail('a@b.c ')]).toEqual([true, false, false, false])
  })
})
