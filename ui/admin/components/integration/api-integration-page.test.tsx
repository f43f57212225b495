import { fireEvent, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { transport } from '../../../core'
import '../../i18n'
import { ReferenceSection } from './reference-section'
import { renderSection, signInToDemo } from './testing/render-section'
import { TokensSection } from './tokens-section'

const realFetch = transport.fetch
let sent: { method: string; path: string; body: unknown }[] = []
let tokens: unknown[] = []

// The sections one at a time: the whole page renders four more, which only slows these checks.
function renderPage(section: 'tokens' | 'reference' = 'tokens') {
  renderSection(() =>
    section === 'tokens' ? <TokensSection nickname="demo" workspaceName="Demo Support" /> : <ReferenceSection baseUrl="http://desk.test" />,
  )
}

beforeEach(() => {
  signInToDemo()
  transport.fetch = async (input, init) => {
    const url = new URL(String(input))
    const method = init?.method ?? 'GET'
    sent.push({ method, path: url.pathname, body: init?.body ? JSON.parse(String(init.body)) : undefined })
    if (method === 'POST') return Response.json({ success: true, data: { token: 'qdk_aaaaaaaaaaaa_SECRET' } }, { status: 201 })
    if (url.pathname.endsWith('/api-tokens')) return Response.json({ success: true, data: tokens })
    return Response.json({ success: true, data: [] })
  }
})

afterEach(() => {
  transport.fetch = realFetch
  sent = []
  tokens = []
})

describe('API integration page', () => {
  it('renders one reference card per endpoint with the base URL, headers and body blocks', async () => {
    renderPage('reference')
    const cards = await screen.findAllByText(/^(GET|POST)$/)
    expect(cards).toHaveLength(13)
    const attachment = document.querySelector('[data-card="attachment"]') as HTMLElement
    expect(within(attachment).getByTestId('example-line').textContent).toMatch(
      /^POST http:\/\/desk\.test\/api\/v1\/tickets\/[0-9a-f-]+\/attachments$/,
    )
    expect(within(attachment).getByText('Request (multipart)')).toBeTruthy()
    expect(within(attachment).queryByText(/Content-Type: application\/json/)).toBeNull()
    const create = document.querySelector('[data-card="create"]') as HTMLElement
    expect(within(create).getByText(/Content-Type: application\/json/)).toBeTruthy()
    const statuses = document.querySelector('[data-card="statuses"]') as HTMLElement
    expect(within(statuses).queryByText('Note:')).toBeNull()
    expect(within(statuses).queryByText('Request body')).toBeNull()
  })

  it('refuses to generate without a scope, then sends the ticked scopes and shows the secret once', async () => {
    renderPage()
    fireEvent.change(await screen.findByLabelText('Token name'), { target: { value: '  Backend ' } })
    fireEvent.click(screen.getByRole('button', { name: 'Generate token' }))
    expect(await screen.findByText('Select at least one permission for this token.')).toBeTruthy()
    expect(sent.filter((s) => s.method === 'POST')).toHaveLength(0)
    fireEvent.click(screen.getByLabelText('Write tickets'))
    fireEvent.click(screen.getByLabelText('Read contacts'))
    expect(screen.getByText('2 permissions selected')).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: 'Generate token' }))
    expect((await screen.findByTestId('token-secret')).textContent).toBe('qdk_aaaaaaaaaaaa_SECRET')
    expect(sent.find((s) => s.method === 'POST')).toEqual({
      method: 'POST',
      path: '/api/organizations/w1/api-tokens',
      body: { name: 'Backend', scopes: ['desk.tickets.write', 'desk.contacts.read'] },
    })
    fireEvent.click(screen.getByRole('button', { name: 'Done' }))
    await waitFor(() => expect(screen.queryByTestId('token-secret')).toBeNull())
    expect(document.body.textContent).not.toContain('SECRET')
  })

  it('lists tokens masked, revoked ones without actions', async () => {
    tokens = [
      {
        id: 'a',
        name: 'Live',
        masked: 'qdk_111111111111_********',
        scopes_assigned: true,
        scopes: ['desk.tickets.read'],
        observed_scopes: [],
        created_at: null,
        last_used_at: null,
        revoked: false,
      },
      {
        id: 'b',
        name: 'Old',
        masked: 'qdk_222222222222_********',
        scopes_assigned: true,
        scopes: ['desk.tickets.read'],
        observed_scopes: [],
        created_at: null,
        last_used_at: null,
        revoked: true,
      },
    ]
    renderPage()
    const live = (await screen.findByText('qdk_111111111111_********')).closest('tr') as HTMLElement
    expect(within(live).getByRole('button', { name: 'Edit permissions' })).toBeTruthy()
    const old = screen.getByText('qdk_222222222222_********').closest('tr') as HTMLElement
    expect(within(old).getByText('Revoked')).toBeTruthy()
    expect(within(old).queryAllByRole('button')).toHaveLength(0)
  })
})
