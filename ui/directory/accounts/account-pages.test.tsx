import { act, fireEvent, screen } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { setNavigator, transport } from '../../core'
import { renderWithProviders } from '../../core/testing'
import '../i18n'
import { CreateWorkspacePage } from './create-workspace-page'
import { OtpPage } from './otp-page'
import { ResetPasswordPage } from './recovery-pages'
import { completeSignIn, startSignIn } from '../sign-in'
import { SignUpPage } from './signup-page'

const realFetch = transport.fetch
let requests: { url: string; body: unknown }[] = []
let answers: Record<string, () => Response> = {}

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })

beforeEach(() => {
  requests = []
  answers = {}
  window.__QUELT_CONFIG__ = { authUrl: 'http://auth.test', appId: 'app-1' }
  transport.fetch = async (url, init = {}) => {
    const path = String(url).replace('http://auth.test', '')
    requests.push({ url: path, body: typeof init.body === 'string' ? JSON.parse(init.body) : init.body })
    const answer = answers[path]
    return answer ? answer() : json(200, { success: true, data: [] })
  }
})

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
  vi.useRealTimers()
})

function renderAt(path: string, element: React.ReactElement) {
  const went: string[] = []
  setNavigator((to) => {
    went.push(to)
  })
  const route = path.split('?')[0] ?? path
  renderWithProviders(<RouterProvider router={createMemoryRouter([{ path: route, element }], { initialEntries: [path] })} />)
  return went
}

const posted = (path: string) => requests.filter((r) => r.url === path)

function typeCode(digits: string) {
  digits.split('').forEach((d, i) => fireEvent.change(screen.getByLabelText(`Digit ${i + 1}`), { target: { value: d } }))
}

describe('code verification page', () => {
  it('five digits are not sent; a refused code leaves Verify usable', async () => {
    answers['/api/auth/verify-otp'] = () => json(400, { success: false, error: 'Invalid OTP' })
    renderAt('/otp?email=abcdefg@example.test&user_id=u-1&type=signup', <OtpPage />)
    expect(screen.getByTestId('masked-email').textContent).toBe('ab*****@example.test')
    typeCode('12345')
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }))
    expect(await screen.findByText('Please enter complete OTP')).toBeTruthy()
    expect(posted('/api/auth/verify-otp')).toHaveLength(0)
    typeCode('123456')
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }))
    expect(await screen.findByText('Invalid OTP')).toBeTruthy()
    expect(posted('/api/auth/verify-otp')[0]?.body).toEqual({ user_id: 'u-1', email: 'abcdefg@example.test', otp: '123456', type: 'signup' })
    expect((screen.getByRole('button', { name: 'Verify' }) as HTMLButtonElement).disabled).toBe(false)
  })

  it('a verified code with no workspace leads to creating one', async () => {
    answers['/api/auth/verify-otp'] = () => json(200, { success: true, access_token: 'a.b.c', refresh_token: 'r' })
    const went = renderAt('/otp?email=a@b.test&type=signup', <OtpPage />)
    typeCode('654321')
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }))
    await vi.waitFor(() => expect(went).toEqual(['/organization/create']))
  })

  it('after a resend the link counts down from 60 and comes back', async () => {
    renderAt('/otp?email=a@b.test&user_id=u-1&type=login', <OtpPage />)
    vi.useFakeTimers()
    const tick = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)))
    fireEvent.click(screen.getByRole('button', { name: 'Send OTP' }))
    await tick(0)
    expect(screen.getByText('Resend OTP in 60s')).toBeTruthy()
    expect(posted('/api/auth/resend-otp')[0]?.body).toEqual({ user_id: 'u-1', purpose: 'signin' })
    await tick(1000)
    expect(screen.getByText('Resend OTP in 59s')).toBeTruthy()
    for (let i = 0; i < 58; i++) await tick(1000)
    expect(screen.getByText('Resend OTP in 1s')).toBeTruthy()
    await tick(1000)
    expect(screen.getByRole('button', { name: 'Send OTP' })).toBeTruthy()
  })
})

describe('sign-up page', () => {
  it('a message under a field goes once the field is filled', async () => {
    answers['/api/country/validate_phone'] = () => json(200, { data: [{ id: 'c-1', name: 'Land', phone_number_code: '+49', phone_digit_count: 3 }] })
    renderAt('/signup', <SignUpPage />)
    fireEvent.click(screen.getByRole('button', { name: 'Sign Up' }))
    expect(await screen.findByText('user name is required')).toBeTruthy()
    fireEvent.change(screen.getByLabelText('Username'), { target: { value: 'pat' } })
    fireEvent.click(screen.getByRole('button', { name: 'Sign Up' }))
    await screen.findByText('First name is required')
    expect(screen.queryByText('user name is required')).toBeNull()
    expect(posted('/api/auth/register')).toHaveLength(0)
  })
})

describe('reset-password page', () => {
  it('different passwords send nothing', async () => {
    renderAt('/reset-password?email=a@b.test', <ResetPasswordPage />)
    fireEvent.change(screen.getByLabelText(/^OTP/), { target: { value: '123456' } })
    fireEvent.change(screen.getByLabelText(/^New password/), { target: { value: 'one password' } })
    fireEvent.change(screen.getByLabelText(/^Confirm password/), { target: { value: 'another one' } })
    fireEvent.click(screen.getByRole('button', { name: 'Reset password' }))
    expect(await screen.findByText('Passwords do not match')).toBeTruthy()
    expect(posted('/api/auth/reset-password')).toHaveLength(0)
  })
})

describe('first workspace page', () => {
  it('a 3-character nickname is stopped before any request; a refusal shows both lines', async () => {
    answers['/api/attribute/type?type=2'] = () =>
      json(200, {
        data: [
          { id: 'a-home', name: 'Home' },
          { id: 'a-work', name: 'Work' },
        ],
      })
    answers['/api/country/address_phone_filter'] = () =>
      json(200, { data: [{ id: 'c-1', name: 'Land', phone_number_code: '+1', phone_digit_count: 7 }] })
    answers['/api/organization/create'] = () =>
      json(409, { success: false, message: 'Failed to create organization', errors: 'This nick name is taken; choose another.' })
    renderAt('/organization/create', <CreateWorkspacePage />)
    fireEvent.change(screen.getByLabelText(/^Nick Name/), { target: { value: 'abc' } })
    fireEvent.change(screen.getByLabelText(/^Organization Name/), { target: { value: 'Acme Support' } })
    fireEvent.change(screen.getByLabelText(/^Email/), { target: { value: 'help@acme.test' } })
    fireEvent.change(screen.getByLabelText(/^Phone Number/), { target: { value: '5550100' } })
    fireEvent.click(screen.getByRole('button', { name: 'Create Organization' }))
    expect(await screen.findByText('Nick Name must be 4 to 20 characters')).toBeTruthy()
    expect(posted('/api/organization/create')).toHaveLength(0)

    fireEvent.change(screen.getByLabelText(/^Nick Name/), { target: { value: 'acme' } })
    fireEvent.click(screen.getAllByLabelText(/^Country/)[0] as HTMLElement)
    fireEvent.click(await screen.findByRole('option', { name: 'Land' }))
    fireEvent.click(screen.getByRole('button', { name: 'Create Organization' }))
    const alert = await screen.findByRole('alert')
    expect(alert.textContent).toBe('Failed to create organization\nThis nick name is taken; choose another.')
    const body = posted('/api/organization/create')[0]?.body as { nick_name: string; address: { attribute_id: string; country_id: string } }
    expect([body.nick_name, body.address.attribute_id, body.address.country_id]).toEqual(['acme', 'a-work', 'c-1'])
  })
})

describe('a sign-in whose address is not confirmed', () => {
  it('goes to the code page of this sign-in only', async () => {
    const went: string[] = []
    setNavigator((to) => {
      went.push(to)
    })
    const started = await startSignIn()
    const params = (state: string) =>
      new URLSearchParams({ error: 'email_not_verified', error_description: 'Confirm', email: 'a@b.test', user_id: 'u-1', state })
    await completeSignIn(params(started.state))
    expect(went).toEqual(['/otp?email=a%40b.test&user_id=u-1&type=login'])
    // A second delivery, or a state never started, is a failed sign-in.
    await expect(completeSignIn(params(started.state))).rejects.toThrow(/email_not_verified/)
  })
})

describe('a return path carried through sign-up, sign-in and the code', () => {
  const invitation = '/invitations/accept?token=abc'
  // What each page hands on: the invitation is kept, every address off this site is dropped.
  const cases: [string, string | null][] = [
    [invitation, invitation],
    ['//evil.test/invitations/accept', null],
    ['/\\evil.test/invitations/accept', null],
    ['https://evil.test/invitations/accept', null],
  ]

  it.each(cases)('sign-up leads to the sign-in with %s kept as %s', (next, kept) => {
    const went = renderAt(`/signup?${new URLSearchParams({ next })}`, <SignUpPage />)
    fireEvent.click(screen.getByRole('button', { name: 'Back to login' }))
    expect(went).toEqual([kept ? `/login?${new URLSearchParams({ next: kept })}` : '/login'])
  })

  it.each(cases)('an unconfirmed sign-in begun for %s hands %s to the code page', async (next, kept) => {
    const went: string[] = []
    setNavigator((to) => {
      went.push(to)
    })
    const started = await startSignIn(next)
    await completeSignIn(new URLSearchParams({ error: 'email_not_verified', email: 'a@b.test', user_id: 'u-1', state: started.state }))
    const query = new URLSearchParams({ email: 'a@b.test', user_id: 'u-1', type: 'login' })
    if (kept) query.set('next', kept)
    expect(went).toEqual([`/otp?${query}`])
  })

  it.each(cases)('a verified code with no workspace yet returns to %s (kept: %s)', async (next, kept) => {
    answers['/api/auth/verify-otp'] = () => json(200, { success: true, access_token: 'a.b.c', refresh_token: 'r' })
    const went = renderAt(`/otp?${new URLSearchParams({ email: 'a@b.test', user_id: 'u-1', type: 'login', next })}`, <OtpPage />)
    typeCode('654321')
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }))
    await vi.waitFor(() => expect(went).toEqual([kept ?? '/organization/create']))
  })

  it('a verified code for someone already in a workspace still returns to the invitation', async () => {
    answers['/api/auth/verify-otp'] = () => json(200, { success: true, access_token: 'a.b.c', refresh_token: 'r' })
    answers['/api/organization/app/app-1'] = () => json(200, { success: true, data: [{ id: 'w-1', nick_name: 'acme' }] })
    const went = renderAt(`/otp?${new URLSearchParams({ email: 'a@b.test', type: 'login', next: invitation })}`, <OtpPage />)
    typeCode('654321')
    fireEvent.click(screen.getByRole('button', { name: 'Verify' }))
    await vi.waitFor(() => expect(went).toEqual([invitation]))
  })
})
