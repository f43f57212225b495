import { screen } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { saveTokens, saveWorkspaceRecord, transport } from '../../../core'
import { renderWithProviders } from '../../../core/testing'
import '../../i18n'
import { WhatsappPage } from './whatsapp-page'

const realFetch = transport.fetch
let routes: Record<string, () => Response> = {}

const json = (status: number, body: unknown) => () => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })

function renderPage() {
  const router = createMemoryRouter([{ path: '/:nickname/settings/whatsapp', Component: WhatsappPage }], {
    initialEntries: ['/demo/settings/whatsapp'],
  })
  renderWithProviders(<RouterProvider router={router} />)
}

beforeEach(() => {
  localStorage.clear()
  saveWorkspaceRecord({ id: 'w1', nick_name: 'demo', name: 'Demo Support', server_url: 'http://desk.test' })
  saveTokens(`e30.${btoa(JSON.stringify({ sub: 'u1' }))}.sig`, 'refresh')
  transport.fetch = async (input) => {
    const path = new URL(String(input)).pathname
    const answer = routes[path]
    if (!answer) throw new TypeError('Failed to fetch')
    return answer()
  }
})

afterEach(() => {
  transport.fetch = realFetch
  routes = {}
})

const settings = {
  callback_url: 'https://desk.example.com/api/whatsapp/webhook',
  business_account_id: 'waba-1',
  verify_token_set: true,
  access_token_set: false,
  graph_api_version: 'v21.0',
  problems: ['WHATSAPP_ACCESS_TOKEN is not set'],
}

describe('WhatsApp page', () => {
  it('a 403 shows the platform-operator message and keeps subscribing disabled with it', async () => {
    routes = {
      '/api/admin/whatsapp/webhook': json(403, { success: false, message: 'Forbidden' }),
      '/api/admin/whatsapp/webhook/events': json(403, { success: false, message: 'Forbidden' }),
    }
    renderPage()
    const texts = await screen.findAllByText(/^Only Quelt platform admins can manage the WhatsApp webhook/)
    expect(texts.length).toBeGreaterThanOrEqual(2)
    expect((screen.getByRole('button', { name: 'Subscribe' }) as HTMLButtonElement).disabled).toBe(true)
    expect(screen.getByTestId('subscribe-line').textContent).toMatch(/^Only Quelt platform admins/)
  })

  it('lists configuration problems and the recent messages with what the bot did', async () => {
    routes = {
      '/api/admin/whatsapp/webhook': json(200, { success: true, data: { settings, meta: null, meta_error: null } }),
      '/api/admin/whatsapp/webhook/events': json(200, {
        success: true,
        data: [
          {
            provider_message_id: 'wamid.1',
            sent_at: '2026-12-31T09:00:00Z',
            received_at: '2026-12-31T09:00:01Z',
            message_type: 'text',
            mobile: '15551230000',
            profile_name: 'Casey',
            text: 'Hello',
            reply_status: 'unrouted',
            processed_at: '2026-12-31T09:00:02Z',
          },
          {
            provider_message_id: 'wamid.2',
            sent_at: '2026-12-31T08:00:00Z',
            received_at: '2026-12-31T08:00:01Z',
            message_type: 'sticker',
            mobile: '15551230001',
            profile_name: null,
            text: null,
            reply_status: null,
            processed_at: null,
          },
        ],
      }),
    }
    renderPage()
    expect(await screen.findByText('The server is not fully configured')).toBeTruthy()
    expect(screen.getByText('WHATSAPP_ACCESS_TOKEN is not set')).toBeTruthy()
    expect(screen.getByTestId('subscribe-line').textContent).toBe('Fix the server configuration listed above, restart the backend, then refresh.')
    expect(screen.getByText('Not checked — finish the configuration first')).toBeTruthy()
    expect(await screen.findByText('No workspace route for this number — not answered')).toBeTruthy()
    expect(screen.getByText('Not processed yet')).toBeTruthy()
    expect(screen.getByText('+15551230000')).toBeTruthy()
  })

  it('an unreachable server says so', async () => {
    renderPage()
    expect((await screen.findAllByText('The server could not be reached. Is the backend running?', {}, { timeout: 3000 })).length).toBe(2)
    expect(await screen.findByText('Could not load recent messages')).toBeTruthy()
  })
})
