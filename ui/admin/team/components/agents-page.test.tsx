import { fireEvent, screen, waitFor, within } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { describe, expect, it } from 'vitest'
import { clearTokens, ConfirmHost, notificationCentre } from '../../../core'
import { ok, refuse, renderWithProviders, serviceWorld, unreachable } from '../../../core/testing'
import '../i18n'
import { AgentsPage } from './agents-page'

const world = serviceWorld()
const AGENTS = '/api/organizations/w1/agent'

const agent = (id: string, email: string, over: Record<string, unknown> = {}) => ({
  id,
  email,
  role_id: 'r-agent',
  role_name: 'Agent',
  participant_type: 2,
  ...over,
})

const STAFF = [agent('a1', 'ann@desk.test'), agent('a2', 'bo@desk.test', { role_id: '', role_name: null, participant_type: 1 })]

function serve(items: unknown[] = STAFF, pagination = { total: 12, totalPages: 2 }) {
  world.answer('GET', AGENTS, () => ok({ items, pagination }))
  world.answer('GET', '/api/roles/w1', () =>
    ok({
      items: [
        { id: 'r-agent', name: 'Agent', description: null },
        { id: 'r-lead', name: 'Team lead', description: null },
      ],
    }),
  )
}

let router: ReturnType<typeof createMemoryRouter>
const location = () => `${router.state.location.pathname}${router.state.location.search}`

function renderPage(entry = '/demo/agents') {
  router = createMemoryRouter(
    [
      {
        path: '/:nickname/agents',
        Component: () => (
          <>
            <AgentsPage />
            <ConfirmHost />
          </>
        ),
      },
    ],
    { initialEntries: [entry] },
  )
  return renderWithProviders(<RouterProvider router={router} />)
}

const listCalls = () => world.callsTo('GET', AGENTS).map((c) => Object.fromEntries(c.query))
const toasted = (title: string) => notificationCentre.snapshot().toasts.some((t) => t.title === title)
// A choice's field: the component library labels its option list too.
const field = (label: string) => screen.getAllByLabelText(label).find((el) => el.tagName === 'INPUT') as HTMLInputElement
const pick = async (label: string, option: string) => {
  fireEvent.click(field(label))
  fireEvent.click(await screen.findByRole('option', { name: option }))
}

describe('the agents screen', () => {
  it('lists each agent with role, type and total, from the page and search in the address', async () => {
    serve()
    renderPage('/demo/agents?page=2&q=bo')
    await screen.findByText('ann@desk.test')
    expect(listCalls()[0]).toMatchObject({ page: '2', limit: '10', q: 'bo' })
    expect(screen.getByText('12 total')).toBeTruthy()
    expect(screen.getByText('Page 2 of 2')).toBeTruthy()
    expect(screen.getByText('No role')).toBeTruthy()
    expect(screen.getByText('Watcher')).toBeTruthy()
    expect(screen.getByText('A')).toBeTruthy()
    expect((screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement).disabled).toBe(true)
    fireEvent.click(screen.getByRole('button', { name: 'Prev' }))
    await waitFor(() => expect(listCalls().at(-1)?.['page']).toBe('1'))
    expect(location()).toBe('/demo/agents?page=1&q=bo')
  })

  it('searches 400 ms after the last key, or at once on Enter, from page 1', async () => {
    serve()
    renderPage('/demo/agents?page=2')
    await screen.findByText('ann@desk.test')
    const field = screen.getByLabelText('Search agents...')
    fireEvent.change(field, { target: { value: 'an' } })
    fireEvent.change(field, { target: { value: 'ann' } })
    expect(listCalls().length).toBe(1)
    await waitFor(() => expect(listCalls().at(-1)).toMatchObject({ page: '1', q: 'ann' }))
    expect(listCalls().filter((q) => q['q'] === 'an')).toEqual([])
    fireEvent.change(field, { target: { value: 'bo' } })
    fireEvent.keyDown(field, { key: 'Enter' })
    await waitFor(() => expect(location()).toBe('/demo/agents?page=1&q=bo'))
  })

  it('shows the empty view with no agents, and the service message on a failure', async () => {
    serve([], { total: 0, totalPages: 1 })
    const view = renderPage()
    await screen.findByText('No Agents Yet')
    expect(screen.getByText('Invite agents to manage and respond to support tickets.')).toBeTruthy()
    expect(screen.getByRole('link', { name: 'Learn More' }).getAttribute('href')).toBe('/docs')
    view.unmount()
    serve()
    world.answer('GET', AGENTS, () => refuse(500, 'The directory is resting'))
    renderPage()
    expect(await screen.findByText('The directory is resting')).toBeTruthy()
  })

  it('invites with the chosen type and role, closes and reloads on success', async () => {
    serve()
    world.answer('POST', AGENTS, () => ok({ id: 'a3' }))
    renderPage()
    await screen.findByText('ann@desk.test')
    fireEvent.click(screen.getAllByRole('button', { name: 'Invite Agent' })[0] as HTMLElement)
    const dialog = within(await screen.findByRole('dialog'))
    expect(dialog.getByText('Send an invite to a new agent.')).toBeTruthy()
    await pick('Role', 'Team lead')
    await pick('Participant Type', 'Watcher')
    fireEvent.change(dialog.getByLabelText('Email'), { target: { value: 'New@Desk.test' } })
    fireEvent.click(dialog.getByRole('button', { name: 'Send Invite' }))
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull())
    expect(world.callsTo('POST', AGENTS).map((c) => c.body)).toEqual([{ email: 'New@Desk.test', role_id: 'r-lead', participant_type: 1 }])
    await waitFor(() => expect(listCalls().length).toBe(2))
  })

  it.each([
    [
      'a refusal shows the service message',
      () => refuse(409, 'This address already belongs to a member'),
      'This address already belongs to a member',
    ],
    ['a dropped connection says something went wrong', unreachable, 'Something went wrong'],
  ])('%s and keeps the dialog', async (_, reply, text) => {
    serve()
    world.answer('POST', AGENTS, reply)
    renderPage()
    await screen.findByText('ann@desk.test')
    fireEvent.click(screen.getAllByRole('button', { name: 'Invite Agent' })[0] as HTMLElement)
    fireEvent.change(within(await screen.findByRole('dialog')).getByLabelText('Email'), { target: { value: 'ann@desk.test' } })
    fireEvent.click(screen.getByRole('button', { name: 'Send Invite' }))
    await waitFor(() => expect(toasted(text)).toBe(true))
    expect(screen.getByRole('dialog')).toBeTruthy()
  })

  it('edits with the agent opened in the dialog and status 0', async () => {
    serve()
    world.answer('PUT', `${AGENTS}/:id`, () => ok(null))
    renderPage()
    await screen.findByText('bo@desk.test')
    fireEvent.click(screen.getAllByRole('button', { name: 'Edit' })[1] as HTMLElement)
    const dialog = within(await screen.findByRole('dialog'))
    expect((dialog.getByLabelText('Email') as HTMLInputElement).value).toBe('bo@desk.test')
    expect(field('Participant Type').value).toBe('Watcher')
    expect(field('Role').value).toBe('')
    await pick('Role', 'Agent')
    fireEvent.click(dialog.getByRole('button', { name: 'Save Changes' }))
    await waitFor(() => expect(world.callsTo('PUT', `${AGENTS}/a2`).length).toBe(1))
    expect(world.callsTo('PUT', `${AGENTS}/a2`)[0]?.body).toEqual({ email: 'bo@desk.test', role_id: 'r-agent', participant_type: 1, status: 0 })
  })

  it('deletes after confirmation; a refusal shows its message; without a session nothing is sent', async () => {
    serve()
    let answer = () => refuse(400, 'The last owner cannot be removed')
    world.answer('DELETE', `${AGENTS}/:id`, () => answer())
    renderPage()
    await screen.findByText('ann@desk.test')
    const confirmDelete = async () => {
      fireEvent.click(screen.getAllByRole('button', { name: 'Delete' })[0] as HTMLElement)
      const question = within(await screen.findByRole('alertdialog'))
      expect(question.getByText('Are you sure you want to delete this agent?')).toBeTruthy()
      fireEvent.click(question.getByRole('button', { name: 'Delete' }))
    }
    await confirmDelete()
    await waitFor(() => expect(toasted('The last owner cannot be removed')).toBe(true))
    answer = () => ok(null) as never
    await confirmDelete()
    await waitFor(() => expect(listCalls().length).toBe(2))
    expect(world.callsTo('DELETE', `${AGENTS}/a1`).length).toBe(2)

    clearTokens()
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete' })[0] as HTMLElement)
    await waitFor(() => expect(toasted('Session expired. Please login again.')).toBe(true))
    expect(screen.queryByRole('alertdialog')).toBeNull()
    expect(world.callsTo('DELETE', `${AGENTS}/a1`).length).toBe(2)
  })

  it('an agent without agent reading meets the access page and no list is asked for', async () => {
    serve()
    world.permissions([{ resource: 'ticket', action: 'read' }])
    renderPage()
    expect(await screen.findByText('agent:read')).toBeTruthy()
    expect(listCalls()).toEqual([])
  })
})
