import { fireEvent, screen, waitFor, within } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { describe, expect, it } from 'vitest'
import { ConfirmHost, notificationCentre } from '../../../core'
import { ok, refuse, renderWithProviders, serviceWorld } from '../../../core/testing'
import '../i18n'
import { RoleEditorPage } from './role-editor'
import { RolesPage } from './roles-page'

const world = serviceWorld()
const ROLES = '/api/roles/w1'

const CATALOGUE = [
  { id: 'p-rep', resource: 'report', action: 'read' },
  { id: 'p-tr', resource: 'ticket', action: 'read' },
  { id: 'p-tu', resource: 'ticket', action: 'update' },
  { id: 'p-ar', resource: 'agent', action: 'read' },
  { id: 'p-chat', resource: 'chat', action: 'read' },
  { id: 'p-ins', resource: 'insights', action: 'read' },
]

let router: ReturnType<typeof createMemoryRouter>
const location = () => router.state.location.pathname

function renderAt(entry: string) {
  router = createMemoryRouter(
    [
      { path: '/:nickname/roles', Component: () => <RolesPage /> },
      { path: '/:nickname/roles/:roleId', Component: () => <RoleEditorPage /> },
    ].map((r) => ({
      ...r,
      Component: () => (
        <>
          <r.Component />
          <ConfirmHost />
        </>
      ),
    })),
    { initialEntries: [entry] },
  )
  return renderWithProviders(<RouterProvider router={router} />)
}

describe('the roles list', () => {
  const roles = [
    { id: 'r1', name: 'Agent', description: 'Answers tickets' },
    { id: 'r2', name: 'Team lead', description: null },
  ]

  it('lists the roles, narrows the loaded page on Enter, and opens the editor', async () => {
    world.answer('GET', ROLES, () => ok({ items: roles, pagination: { total: 2, totalPages: 1 } }))
    world.answer('GET', '/api/permissions', () => ok([]))
    world.answer('GET', `${ROLES}/r2`, () => ok(roles[1]))
    world.answer('GET', '/api/role-permissions/r2', () => ok({ permissions: [] }))
    renderAt('/demo/roles')
    await screen.findByText('Answers tickets')
    expect(screen.getByText('2 total')).toBeTruthy()
    expect(Object.fromEntries(world.callsTo('GET', ROLES)[0]?.query ?? [])).toMatchObject({ page: '1', limit: '10' })
    const search = screen.getByLabelText('Search roles...')
    fireEvent.change(search, { target: { value: 'LEAD' } })
    fireEvent.keyDown(search, { key: 'Enter' })
    await waitFor(() => expect(screen.queryByText('Answers tickets')).toBeNull())
    expect(screen.getByText('Team lead')).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }))
    await waitFor(() => expect(location()).toBe('/demo/roles/r2'))
  })

  it('a role in use is not deleted: the service reason is shown', async () => {
    world.answer('GET', ROLES, () => ok({ items: roles }))
    world.answer('DELETE', `${ROLES}/:id`, () => refuse(409, 'This role is held by 2 agents: move them to another role first'))
    renderAt('/demo/roles')
    await screen.findByText('Answers tickets')
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete' })[0] as HTMLElement)
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Delete' }))
    await waitFor(() =>
      expect(notificationCentre.snapshot().toasts.some((t) => t.title === 'This role is held by 2 agents: move them to another role first')).toBe(
        true,
      ),
    )
    expect(world.callsTo('DELETE', `${ROLES}/r1`).length).toBe(1)
    expect(screen.getByText('Answers tickets')).toBeTruthy()
  })

  it('with no roles shows the empty view', async () => {
    world.answer('GET', ROLES, () => ok({ items: [] }))
    renderAt('/demo/roles')
    expect(await screen.findByText('No Roles Yet')).toBeTruthy()
    expect(screen.getByText('Create roles to manage permissions and access levels.')).toBeTruthy()
  })
})

describe('the role editor', () => {
  const serveCatalogue = () => world.answer('GET', '/api/permissions', () => ok(CATALOGUE))

  it('groups the catalogue in the known order, hides chat, and opens with the role and what it holds', async () => {
    serveCatalogue()
    world.answer('GET', `${ROLES}/r1`, () => ok({ id: 'r1', name: 'Agent', description: 'Answers tickets' }))
    world.answer('GET', '/api/role-permissions/r1', () => ok({ permissions: [{ id: 'p-tr' }, { id: 'p-chat' }] }))
    renderAt('/demo/roles/r1')
    await waitFor(() => expect((screen.getByLabelText(/Role Name/) as HTMLInputElement).value).toBe('Agent'))
    const groups = [...document.querySelectorAll('[data-group]')].map((g) => g.getAttribute('data-group'))
    expect(groups).toEqual(['ticket', 'agent', 'insights', 'report'])
    const tickets = within(document.querySelector('[data-group="ticket"]') as HTMLElement)
    expect(tickets.getByText('1/2')).toBeTruthy()
    // Only the catalogue's first resource starts open.
    expect(tickets.getByRole('button', { expanded: false })).toBeTruthy()
    fireEvent.keyDown(tickets.getByRole('button', { expanded: false }), { key: 'Enter' })
    expect((tickets.getByLabelText('View Tickets') as HTMLInputElement).checked).toBe(true)
    expect((tickets.getByLabelText('Edit Tickets') as HTMLInputElement).checked).toBe(false)
    // Insights is all or nothing: its only control is the group switch.
    const insights = within(document.querySelector('[data-group="insights"]') as HTMLElement)
    expect(insights.getAllByRole('switch').length).toBe(1)
  })

  it('saving an existing role sends every selected permission, the hidden ones kept', async () => {
    serveCatalogue()
    world.answer('GET', `${ROLES}/r1`, () => ok({ id: 'r1', name: 'Agent', description: '' }))
    world.answer('GET', '/api/role-permissions/r1', () => ok({ permissions: [{ id: 'p-chat' }] }))
    world.answer('PUT', `${ROLES}/r1`, () => ok(null))
    world.answer('PUT', '/api/role-permissions/r1', () => ok(null))
    world.answer('GET', ROLES, () => ok({ items: [] }))
    renderAt('/demo/roles/r1')
    await waitFor(() => expect((screen.getByLabelText(/Role Name/) as HTMLInputElement).value).toBe('Agent'))
    fireEvent.click(screen.getByLabelText('Select all Tickets'))
    fireEvent.click(screen.getByLabelText('Select all Insights'))
    fireEvent.change(screen.getByLabelText(/Role Name/), { target: { value: 'Senior agent' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }))
    await waitFor(() => expect(location()).toBe('/demo/roles'))
    expect(world.callsTo('PUT', `${ROLES}/r1`).map((c) => c.body)).toEqual([{ name: 'Senior agent', description: '' }])
    const sent = (world.callsTo('PUT', '/api/role-permissions/r1')[0]?.body as { permission_ids: string[] }).permission_ids
    expect([...sent].sort()).toEqual(['p-chat', 'p-ins', 'p-tr', 'p-tu'])
  })

  it('a new role keeps the catalogue order; an empty name is refused without a call, a duplicate by the service', async () => {
    serveCatalogue()
    world.answer('POST', ROLES, () => refuse(409, 'A role with this name already exists'))
    renderAt('/demo/roles/new')
    await screen.findByText('Tickets')
    expect(screen.getByRole('heading', { name: 'Create New Role' })).toBeTruthy()
    expect([...document.querySelectorAll('[data-group]')].map((g) => g.getAttribute('data-group'))).toEqual(['report', 'ticket', 'agent', 'insights'])
    fireEvent.click(screen.getByRole('button', { name: 'Save' }))
    expect(await screen.findByText('Role name is required')).toBeTruthy()
    expect(world.callsTo('POST', ROLES)).toEqual([])
    fireEvent.change(screen.getByLabelText(/Role Name/), { target: { value: 'Agent' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save' }))
    expect(await screen.findByText('A role with this name already exists')).toBeTruthy()
    expect(world.callsTo('PUT', '/api/role-permissions/:id')).toEqual([])
    expect(location()).toBe('/demo/roles/new')
  })
})
