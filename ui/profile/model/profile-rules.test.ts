import { describe, expect, it } from 'vitest'
import { en } from '../i18n/en'
import {
  avatarProblem,
  canDelete,
  claimName,
  contactErrors,
  contactMail,
  groupStateFrom,
  passwordErrors,
  passwordRefusalPlace,
  platformOf,
  profileErrors,
  profileRefusalPlace,
  supportMail,
  withoutPrefix,
  type ContactForm,
  type ProfileForm,
} from './profile-rules'

const text = (key: string, values: Record<string, string | number> = {}) =>
  (en as Record<string, string>)[key]?.replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(values[name]))

describe('password rules', () => {
  it.each([
    ['abcdefgh', 'Password must contain at least one uppercase letter.'],
    ['Abcdefgh', 'Password must contain at least one digit.'],
    ['ABCDEFG1', 'Password must contain at least one lowercase letter.'],
    [`Aa1${'x'.repeat(98)}`, 'Password must be between 8 and 100 characters.'],
    ['Aa1xxxx', 'Password must be between 8 and 100 characters.'],
    ['Current1x', 'New password must be different from the current one.'],
    ['Abcdefg1', undefined],
  ])('a new password %s', (next, message) => {
    const key = passwordErrors({ current: 'Current1x', next, confirm: next }).next
    expect(key && text(key)).toBe(message)
  })

  it('each empty field says what is missing, and a mismatch goes under the confirmation', () => {
    expect(passwordErrors({ current: '', next: '', confirm: '' })).toEqual({
      current: 'password.currentRequired',
      next: 'password.newRequired',
      confirm: 'password.confirmRequired',
    })
    expect(passwordErrors({ current: 'x', next: 'Abcdefg1', confirm: 'Abcdefg2' })).toEqual({ confirm: 'password.mismatch' })
  })

  it.each([
    ['The current password is wrong', 'current'],
    ['Passwords do not MATCH', 'confirm'],
    ['Password must have 10 characters', 'next'],
    ['Too many requests', 'form'],
  ])('a refusal "%s" goes under %s', (refusal, place) => {
    expect(passwordRefusalPlace(refusal)).toBe(place)
  })
})

describe('profile rules', () => {
  const form: ProfileForm = { firstName: 'Pat', lastName: 'Doe', username: 'pat', email: 'pat@example.test', phone: '5550100', countryId: 'c' }
  const country = { id: 'c', name: 'Land', phone_number_code: '+1', phone_digit_count: 7 }
  it.each([
    ['a complete form', {}, country, {}],
    ['a 6-digit number', { phone: '555010' }, country, { phone: 'Phone number must be 7 digits.' }],
    ['any number where the country sets no count', { phone: '12' }, { ...country, phone_digit_count: 0 }, {}],
    ['no country', {}, null, { phone: 'Please select a country.' }],
    ['a blank username', { username: ' ' }, country, { username: 'Username is required' }],
    ['an address without a dot', { email: 'pat@example' }, country, { email: 'Please enter a valid email address.' }],
  ])('%s', (_, change, chosen, expected) => {
    const found = profileErrors({ ...form, ...change }, chosen)
    expect(Object.fromEntries(Object.entries(found).map(([k, p]) => [k, text(p.key, p.values)]))).toEqual(expected)
  })

  it.each([
    ['This username is taken', 'username'],
    ['Invalid phone for the country', 'phone'],
    ['Unknown Country', 'phone'],
    ['Server busy', 'form'],
  ])('a refusal "%s" goes under %s', (refusal, place) => {
    expect(profileRefusalPlace(refusal)).toBe(place)
  })

  it('the number loses its country prefix only when it starts with it', () => {
    expect([withoutPrefix('+15550100', '+1'), withoutPrefix('5550100', '+1'), withoutPrefix('+15550100', '')]).toEqual([
      '5550100',
      '5550100',
      '+15550100',
    ])
  })

  it.each([
    [{ username: 'pat', name: 'Pat Doe' }, 'pat', 'P'],
    [{ name: 'zoë' }, 'zoë', 'Z'],
    [null, 'User', 'U'],
  ])('the header name of %j', (claims, name, letter) => {
    expect(claimName(claims)).toEqual({ name, letter })
  })
})

describe('avatar and account closing', () => {
  it.each([
    [{ name: 'big.png', type: 'image/png', size: 30 * 1024 * 1024 }, 'Image must be 25MB or smaller.'],
    [{ name: 'anim.gif', type: 'image/gif', size: 1000 }, 'Only JPG and PNG images are supported.'],
    [{ name: 'notes.txt', type: 'text/plain', size: 10 }, 'Please choose an image file.'],
    [{ name: 'PHOTO.JPEG', type: 'image/jpeg', size: 26_214_400 }, null],
  ])('%j', (file, message) => {
    const key = avatarProblem(file)
    expect(key && text(key)).toBe(message)
  })

  it.each([
    ['pat@example.test', ' PAT@Example.test ', 'pw', true, false, true],
    ['pat@example.test', 'pat@example.tes', 'pw', true, false, false],
    ['pat@example.test', 'pat@example.test', '', true, false, false],
    ['pat@example.test', 'pat@example.test', 'pw', false, false, false],
    ['', '', 'pw', true, false, false],
    ['pat@example.test', 'pat@example.test', 'pw', true, true, false],
  ])('account %s typed %s → %s', (account, typed, password, ticked, busy, enabled) => {
    expect(canDelete(account, typed, password, ticked, busy)).toBe(enabled)
  })

  it.each([
    [null, { reports: false, settings: true }],
    ['{"reports":true}', { reports: true, settings: true }],
    ['not json', { reports: false, settings: true }],
    ['{"reports":true,"settings":false}', { reports: true, settings: false }],
  ])('stored groups %s', (stored, state) => {
    expect(groupStateFrom(stored)).toEqual(state)
  })
})

describe('help and contact', () => {
  const form: ContactForm = { fullName: 'Pat', email: 'pat@example.test', organization: '', subject: 'Hello', message: 'x'.repeat(20) }
  it.each([
    ['20 characters', {}, {}],
    ['19 characters', { message: 'x'.repeat(19) }, { message: 'Message must be at least 20 characters (19/20).' }],
    ['blanks around 19 characters', { message: `  ${'x'.repeat(19)}   ` }, { message: 'Message must be at least 20 characters (19/20).' }],
    ['no dot after the at sign', { email: 'pat@example' }, { email: 'Enter a valid email address.' }],
    ['a blank subject', { subject: '  ' }, { subject: 'Subject is required.' }],
  ])('%s', (_, change, expected) => {
    const found = contactErrors({ ...form, ...change })
    expect(Object.fromEntries(Object.entries(found).map(([k, p]) => [k, text(p.key, p.values)]))).toEqual(expected)
  })

  it('an empty organization is written as "-"', () => {
    expect(contactMail(form).body).toBe(`Name: Pat\nEmail: pat@example.test\nOrganization: -\n\n${'x'.repeat(20)}`)
  })

  it('the support mail carries the app details, Unknown where missing', () => {
    expect(supportMail({ version: '1.2.3', build: null, platform: 'Desktop', os: 'Linux' }).body.split('\n').slice(-4)).toEqual([
      'App Version: 1.2.3',
      'Build Number: Unknown',
      'Platform: Desktop',
      'Operating System: Linux',
    ])
  })

  it.each([
    [false, 'Mozilla/5.0 (X11; Linux x86_64)', 0, 'Web', 'Web'],
    [true, 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit', 0, 'Desktop', 'Linux'],
    [true, 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X)', 5, 'iOS', 'iOS 17.4'],
    [true, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15)', 5, 'iOS', 'iPadOS'],
    [true, 'Mozilla/5.0 (Linux; Android 14; Pixel)', 5, 'Android', 'Android 14'],
    [true, 'Mozilla/5.0 (Windows NT 10.0; Win64)', 0, 'Desktop', 'Windows'],
  ])('inside the host %s, %s', (hosted, agent, touch, platform, os) => {
    expect(platformOf(hosted, agent, touch)).toEqual({ platform, os })
  })
})
