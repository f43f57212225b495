import { fireEvent, screen, within } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { ConfirmHost, saveTokens, setNavigator, transport } from '../../core'
import { renderWithProviders } from '../../core/testing'
import '../i18n'
import { AccountPage } from './account-page'
import { ChangePasswordPage } from './change-password-page'
import { DeleteAccountPage } from './delete-account-page'
import { EditProfilePage } from './edit-profile-page'
import { HelpSupportPage } from './help-pages'

const realFetch = transport.fetch
let requests: { method: string; url: string; body: unknown }[] = []
let answers: Record<string, () => Response> = {}
const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })

function token(claims: Record<string, unknown>): string {
  const part = (o: unknown) => btoa(JSON.stringify(o)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_')
  return `${part({ alg: 'none' })}.${part(claims)}.sig`
}

beforeEach(() => {
  requests = []
  answers = {}
  localStorage.clear()
  window.__QUELT_CONFIG__ = { authUrl: 'http://auth.test', appId: 'app-1' }
  saveTokens(token({ username: 'pat', email: 'pat@example.test' }), 'refresh-1')
  transport.fetch = async (url, init = {}) => {
    const path = String(url).replace('http://auth.test', '')
    const method = init.method ?? 'GET'
    requests.push({ method, url: path, body: typeof init.body === 'string' ? JSON.parse(init.body) : init.body })
    return (answers[`${method} ${path}`] ?? (() => json(200, { success: true, data: [] })))()
  }
})

afterEach(() => {
  transport.fetch = realFetch
  delete window.__QUELT_CONFIG__
  localStorage.clear()
})

function renderAt(path: string, element: React.ReactElement, pattern = '/:nickname/*') {
  const went: string[] = []
  setNavigator((to) => {
    went.push(to)
  })
  renderWithProviders(
    <>
      <RouterProvider router={createMemoryRouter([{ path: pattern, element }], { initialEntries: [path] })} />
      <ConfirmHost />
    </>,
  )
  return went
}

const calls = (method: string, path: string) => requests.filter((r) => r.method === method && r.url === path)

describe('edit profile', () => {
  beforeEach(() => {
    answers['GET /api/auth/user'] = () =>
      json(200, {
        success: true,
        data: {
          first_name: 'Pat',
          last_name: 'Doe',
          username: 'pat',
          emails: [{ email: 'old@example.test', is_primary: true }],
          phone_numbers: [{ number: '+15550100', country_id: 'c-1', is_primary: true }],
        },
      })
    answers['GET /api/country/validate_phone'] = () =>
      json(200, { data: [{ id: 'c-1', name: 'Land', phone_number_code: '+1', phone_digit_count: 7 }] })
  })

  it('an unchanged address saves in one call, a changed one in two', async () => {
    renderAt('/demo/profile/edit-profile', <EditProfilePage />)
    expect(((await screen.findByLabelText('Phone Number')) as HTMLInputElement).value).toBe('5550100')
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }))
    await screen.findByText('Changes saved.')
    expect(calls('PUT', '/api/auth/profile').map((r) => r.body)).toEqual([
      { first_name: 'Pat', last_name: 'Doe', username: 'pat', country_id: 'c-1', phone: '5550100' },
    ])
    expect(calls('PUT', '/api/auth/update-email')).toHaveLength(0)
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'new@example.test' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }))
    await screen.findByText('Changes saved.')
    expect(calls('PUT', '/api/auth/update-email').map((r) => r.body)).toEqual([{ email: 'new@example.test' }])
  })
})

describe('change password', () => {
  it('a refusal about the current password shows under it', async () => {
    answers['PUT /api/auth/change-password'] = () => json(400, { success: false, message: 'The current password is not right.' })
    renderAt('/demo/profile/change-password', <ChangePasswordPage />)
    fireEvent.change(screen.getByLabelText('Current Password'), { target: { value: 'Old-pass1' } })
    fireEvent.change(screen.getByLabelText('New Password'), { target: { value: 'New-pass1' } })
    fireEvent.change(screen.getByLabelText('Confirm New Password'), { target: { value: 'New-pass1' } })
    fireEvent.click(screen.getByRole('button', { name: 'Change Password' }))
    const message = await screen.findByText('The current password is not right.')
    expect(screen.getByLabelText('Current Password').getAttribute('aria-describedby')).toContain(message.id)
  })
})

describe('delete account', () => {
  it('the account address in capitals enables the button; a 409 for two workspaces lists both', async () => {
    answers['DELETE /api/auth/account'] = () => json(409, { success: false, message: 'Hand over first', data: { organizations: ['Acme', 'Globex'] } })
    renderAt('/demo/profile/delete-account', <DeleteAccountPage />)
    const button = screen.getByRole('button', { name: 'Delete my account' }) as HTMLButtonElement
    fireEvent.change(screen.getByLabelText('Type pat@example.test to confirm'), { target: { value: 'PAT@EXAMPLE.TEST' } })
    fireEvent.change(screen.getByLabelText('Current Password'), { target: { value: 'secret' } })
    fireEvent.click(screen.getByRole('checkbox'))
    expect(button.disabled).toBe(false)
    fireEvent.click(button)
    const dialog = await screen.findByRole('alertdialog')
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete my account' }))
    expect(await screen.findByText('You are the only owner of these organizations')).toBeTruthy()
    expect(screen.getByText('Acme')).toBeTruthy()
    expect(screen.getByText('Globex')).toBeTruthy()
    expect(screen.queryByText('Hand over first')).toBeNull()
    expect(calls('DELETE', '/api/auth/account')[0]?.body).toEqual({ confirm_email: 'PAT@EXAMPLE.TEST', password: 'secret', acknowledged: true })
  })
})

describe('account menu and help', () => {
  it('with no stored state, Settings is open and Reports closed; a toggle is stored', async () => {
    renderAt('/demo/account', <AccountPage />)
    expect(screen.getByRole('button', { name: 'Settings' }).getAttribute('aria-expanded')).toBe('true')
    expect(screen.getByRole('button', { name: 'Reports' }).getAttribute('aria-expanded')).toBe('false')
    fireEvent.click(screen.getByRole('button', { name: 'Reports' }))
    expect(JSON.parse(localStorage.getItem('account-open-groups') ?? '{}')).toEqual({ reports: true, settings: true })
  })

  it('outside the host the help page shows the platform Web, and back without history opens the account page', async () => {
    const went = renderAt('/demo/help-support', <HelpSupportPage />)
    expect(await screen.findByText('Web')).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: 'Go back' }))
    expect(went).toEqual(['/demo/account'])
  })
})
