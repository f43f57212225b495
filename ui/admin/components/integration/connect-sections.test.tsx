import { fireEvent, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { appId, transport } from '../../../core'
import '../../i18n'
import { Automations, ConnectedApps } from './connect-sections'
import { renderSection, signInToDemo } from './testing/render-section'
import { WebhooksSection } from './webhooks-section'

const realFetch = transport.fetch
type Answer = (body: unknown) => Response
let routes: Record<string, Answer> = {}
let sent: { method: string; path: string; body: unknown }[] = []

const reply =
  (status: number, body: unknown): Answer =>
  () =>
    Response.json(body, { status })

function render(section: 'apps' | 'automations' | 'webhooks') {
  renderSection(() =>
    section === 'apps' ? (
      <ConnectedApps workspaceId="w1" workspaceName="Demo Support" />
    ) : section === 'automations' ? (
      <Automations nickname="demo" />
    ) : (
      <WebhooksSection nickname="demo" />
    ),
  )
}

beforeEach(() => {
  signInToDemo()
  transport.fetch = async (input, init) => {
    const url = new URL(String(input))
    const method = init?.method ?? 'GET'
    const body = init?.body ? JSON.parse(String(init.body)) : undefined
    sent.push({ method, path: url.pathname, body })
    const answer = routes[`${method} ${url.pathname}`]
    if (!answer) throw new TypeError('Failed to fetch')
    return answer(body)
  }
})

afterEach(() => {
  transport.fetch = realFetch
  routes = {}
  sent = []
})

describe('connected apps section', () => {
  const APPS = '/api/organization/w1/connect/apps'
  const app = (over: Record<string, unknown>) => ({
    name: 'Quelt Sites',
    slug: 'sitekit',
    logo_url: null,
    description: 'Websites.',
    connect: {
      connected_app_ids: [],
      available: true,
      connected: false,
      connectable: true,
      event_types: ['a', 'b'],
      scopes: ['x', 'y'],
      granted_scopes: [],
    },
    ...over,
  })

  it('shows this app without a switch, connects another with this app id, and reloads the catalogue', async () => {
    let connected = false
    routes[`GET ${APPS}`] = () =>
      Response.json({
        success: true,
        data: {
          apps: [
            app({ app_id: appId(), name: 'QueltDesk', slug: 'quelt-desk' }),
            app({
              app_id: 'sites',
              connect: { ...app({}).connect, connected, connected_app_ids: connected ? [appId()] : [], granted_scopes: connected ? ['x'] : [] },
            }),
          ],
        },
      })
    routes[`POST ${APPS}/sites/connections`] = () => {
      connected = true
      return Response.json({ success: true })
    }
    render('apps')
    const self = (await screen.findByText('quelt-desk')).closest('[data-app]') as HTMLElement
    expect(within(self).getByText('This app')).toBeTruthy()
    expect(within(self).queryAllByRole('button')).toHaveLength(0)
    const sites = document.querySelector('[data-app="sitekit"]') as HTMLElement
    expect(within(sites).getByText('Available')).toBeTruthy()
    expect(within(sites).getByText('Scopes 0/2')).toBeTruthy()
    fireEvent.click(within(sites).getByRole('button', { name: 'Connect Quelt Sites' }))
    await waitFor(() => expect(within(document.querySelector('[data-app="sitekit"]') as HTMLElement).getByText('Connected')).toBeTruthy())
    expect(sent.find((s) => s.method === 'POST')).toEqual({ method: 'POST', path: `${APPS}/sites/connections`, body: { app_id: appId() } })
    expect(within(document.querySelector('[data-app="sitekit"]') as HTMLElement).getByRole('button', { name: 'Disconnect' })).toBeTruthy()
  })

  it('a refused catalogue says so; an app not connectable offers no switch', async () => {
    routes[`GET ${APPS}`] = reply(200, { success: false, message: 'nope' })
    render('apps')
    expect(await screen.findByText('Could not load the app catalog.')).toBeTruthy()
  })

  it('an app that is not connectable shows the text instead of a button', async () => {
    routes[`GET ${APPS}`] = reply(200, {
      success: true,
      data: { apps: [app({ app_id: 'books', slug: 'books', name: 'Books', connect: { ...app({}).connect, available: false, connectable: false } })] },
    })
    render('apps')
    const card = (await screen.findByText('books')).closest('[data-app]') as HTMLElement
    expect(within(card).getByText('Not connectable yet')).toBeTruthy()
    expect(within(card).getByText('Not available for Connect yet.')).toBeTruthy()
    expect(within(card).queryAllByRole('button')).toHaveLength(0)
  })
})

describe('automations section', () => {
  const RULES = '/api/organizations/w1/integration-rules'
  const action = {
    key: 'create_ticket',
    label: 'Create a ticket',
    description: 'From a form.',
    event_types: ['form.submitted'],
    source_apps: ['sitekit'],
    fields: [
      { name: 'priority', label: 'Priority', type: 'enum', required: false, options: ['low', 'high'], default: null, description: '' },
      { name: 'title_prefix', label: 'Title prefix', type: 'text', required: false, default: null, description: '' },
      { name: 'max', label: 'Max per hour', type: 'int', required: false, default: null, description: '' },
    ],
  }

  beforeEach(() => {
    routes[`GET ${RULES}/actions`] = reply(200, { success: true, data: [action] })
    routes[`GET ${RULES}`] = reply(200, { success: true, data: [] })
    routes[`GET ${RULES}/deliveries`] = reply(200, { success: true, data: [] })
    routes['GET /api/ticket-status'] = reply(200, { success: true, data: { items: [] } })
  })

  it('an action without a rule reads "Not set up" with "Set up" and no "Remove"', async () => {
    render('automations')
    const card = (await screen.findByText('Create a ticket')).closest('[data-action]') as HTMLElement
    expect(within(card).getByText('Not set up')).toBeTruthy()
    expect(within(card).getByRole('button', { name: 'Set up' })).toBeTruthy()
    expect(within(card).queryByRole('button', { name: 'Remove' })).toBeNull()
    expect(card.textContent?.replace(/[\u2066-\u2069]/g, '')).toContain('When form.submitted arrives from Quelt Sites.')
  })

  it('a 422 marks exactly the named fields, keeps the dialog open, and says what it could not mark', async () => {
    routes[`PUT ${RULES}`] = reply(422, {
      success: false,
      message: 'Check the highlighted fields.',
      errors: { fields: { max: 'A whole number from 1', source_app: 'Not a source of this action' } },
    })
    render('automations')
    fireEvent.click(await screen.findByRole('button', { name: 'Set up' }))
    fireEvent.click(await screen.findByRole('button', { name: 'Save automation' }))
    const alert = await screen.findByRole('alert')
    expect(alert.textContent).toBe('Check the highlighted fields. source_app: Not a source of this action')
    expect(sent.find((s) => s.method === 'PUT')?.body).toEqual({
      source_app: 'sitekit',
      source_event_type: 'form.submitted',
      action_key: 'create_ticket',
      config: {},
      enabled: false,
    })
    const invalid = [...document.querySelectorAll('[aria-invalid="true"]')].map((el) => el.getAttribute('data-field'))
    expect(invalid).toEqual(['max'])
    expect(screen.getByText('A whole number from 1')).toBeTruthy()
    expect(screen.getByRole('dialog')).toBeTruthy()
  })

  it('a 422 naming only fields the form lacks marks nothing and shows their messages', async () => {
    routes[`PUT ${RULES}`] = reply(422, { success: false, errors: { fields: { source_event_type: 'Not an event of this action' } } })
    render('automations')
    fireEvent.click(await screen.findByRole('button', { name: 'Set up' }))
    fireEvent.click(await screen.findByRole('button', { name: 'Save automation' }))
    expect((await screen.findByRole('alert')).textContent).toBe('source_event_type: Not an event of this action')
    expect(document.querySelectorAll('[aria-invalid="true"]')).toHaveLength(0)
  })
})

describe('webhooks section', () => {
  const HOOKS = '/api/organizations/w1/webhooks'

  beforeEach(() => {
    routes[`GET ${HOOKS}`] = reply(200, { success: true, data: [], event_types: ['NEW_TICKET', 'NEW_MESSAGE'] })
  })

  it('asks for an address and an event before sending anything', async () => {
    render('webhooks')
    await screen.findByLabelText('NEW_TICKET')
    fireEvent.click(screen.getByRole('button', { name: 'Add webhook' }))
    expect((await screen.findByRole('alert')).textContent).toBe('Give an https address and at least one event.')
    expect(sent.filter((s) => s.method === 'POST')).toHaveLength(0)
  })

  it("shows the service's refusal (a private address) and keeps what was typed", async () => {
    routes[`POST ${HOOKS}`] = reply(422, { success: false, message: 'The address is private or local; webhooks go only to public addresses' })
    render('webhooks')
    fireEvent.change(await screen.findByLabelText('Endpoint address'), { target: { value: 'https://10.0.0.1/hook' } })
    fireEvent.click(screen.getByLabelText('NEW_TICKET'))
    fireEvent.click(screen.getByRole('button', { name: 'Add webhook' }))
    expect((await screen.findByRole('alert')).textContent).toMatch(/private or local/)
    expect((screen.getByLabelText('Endpoint address') as HTMLInputElement).value).toBe('https://10.0.0.1/hook')
  })

  it('adds an endpoint, shows its secret once, and lists it', async () => {
    const listed: unknown[] = []
    routes[`GET ${HOOKS}`] = () => Response.json({ success: true, data: listed, event_types: ['NEW_TICKET', 'NEW_MESSAGE'] })
    routes[`POST ${HOOKS}`] = (body) => {
      listed.push({ id: 'e1', url: (body as { url: string }).url, event_types: ['NEW_MESSAGE'] })
      return Response.json({ success: true, data: { id: 'e1', secret: 'whsec_SECRET' } }, { status: 201 })
    }
    render('webhooks')
    fireEvent.change(await screen.findByLabelText('Endpoint address'), { target: { value: '  https://hooks.example.com/q  ' } })
    fireEvent.click(screen.getByLabelText('NEW_MESSAGE'))
    fireEvent.click(screen.getByRole('button', { name: 'Add webhook' }))
    expect(await screen.findByText('whsec_SECRET')).toBeTruthy()
    expect(sent.find((s) => s.method === 'POST')?.body).toEqual({ url: 'https://hooks.example.com/q', event_types: ['NEW_MESSAGE'] })
    fireEvent.click(screen.getByRole('button', { name: 'Done' }))
    await waitFor(() => expect(screen.queryByText('whsec_SECRET')).toBeNull())
    expect(await screen.findByText('https://hooks.example.com/q')).toBeTruthy()
  })
})
