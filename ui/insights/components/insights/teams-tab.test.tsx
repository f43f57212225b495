import { fireEvent, screen, waitFor, within } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { describe, expect, it } from 'vitest'
import type { AgentTeam } from '../../../admin'
import { ConfirmHost, notificationCentre } from '../../../core'
import { ok, refuse, renderWithProviders, serviceWorld, unreachable } from '../../../core/testing'
import type { AgentInsight } from '../../model/insights'
import '../../i18n'
import { initialPeriod, type Period } from '../../model/period'
import { TeamsTab } from './teams-tab'

const world = serviceWorld()
const ORG = '/api/organizations/w1'

const member = (id: string, name: string) => ({ id, name, email: `${id}@desk.test` })
const figure = (agent_id: string, over: Partial<AgentInsight>): AgentInsight => ({
  agent_id,
  name: agent_id,
  rank: 1,
  assigned: 0,
  resolved: 0,
  open: 0,
  breached_now: 0,
  first_response_hours: null,
  resolution_hours: null,
  response_compliance: null,
  resolution_compliance: null,
  score: 0,
  ...over,
})

const team = (id: string, name: string, members: AgentTeam['members']): AgentTeam => ({ id, name, member_count: members.length, members })

function serve(teams: AgentTeam[], figures: Record<string, AgentInsight[]>) {
  world.answer('GET', `${ORG}/agent-teams`, () => ok(teams))
  world.answer('GET', `${ORG}/agent`, () =>
    ok({ items: [member('ann', 'Ann Archer'), member('bo', 'Bo Berg'), member('cy', '')], pagination: { total: 3 } }),
  )
  world.answer('GET', `${ORG}/agent-availability`, () =>
    ok([
      { agent_id: 'ann', name: 'Ann Archer', email: 'ann@desk.test', available: true, online: true },
      { agent_id: 'bo', name: 'Bo Berg', email: 'bo@desk.test', available: true, online: false },
    ]),
  )
  world.answer('GET', '/api/insights/agents', ({ query }) => ok({ agents: figures[query.get('team_id') ?? ''] ?? [] }))
}

const duty = [
  { agent_id: 'ann', on_duty_seconds: 3660 },
  { agent_id: 'bo', on_duty_seconds: 59 },
  { agent_id: 'outsider', on_duty_seconds: 7200 },
]

function renderTab(period: Period = initialPeriod(new Date('2026-12-20T10:00:00Z'))) {
  const router = createMemoryRouter(
    [
      {
        path: '/:nickname/insights',
        Component: () => (
          <>
            <TeamsTab nickname="demo" period={period} duty={duty} onDuty={() => undefined} />
            <ConfirmHost />
          </>
        ),
      },
    ],
    { initialEntries: ['/demo/insights'] },
  )
  return renderWithProviders(<RouterProvider router={router} />)
}

const tile = (label: string) => within(document.querySelector(`[data-stat="${label}"]`) as HTMLElement)
const rowNames = () => [...document.querySelectorAll('[data-team-view] tbody tr')].map((tr) => tr.querySelector('td')?.textContent)

describe('the Teams tab', () => {
  it('selects the first team and shows its members joined with the team figures, presence and duty', async () => {
    const night = team('night', 'Night shift', [member('ann', 'Ann Archer'), member('bo', 'Bo Berg'), member('cy', '')])
    serve([night, team('day', 'Day shift', [])], {
      night: [
        figure('bo', { assigned: 4, resolved: 3, open: 1, score: 70, first_response_hours: 2, resolution_hours: 6, breached_now: 1 }),
        figure('ann', { assigned: 2, resolved: 2, score: 90, first_response_hours: 5, resolution_hours: 0 }),
      ],
    })
    renderTab()
    await screen.findByRole('heading', { name: 'Night shift' })
    // The heading comes with the team list; the figures and presence arrive on answers of their own.
    await waitFor(() => expect(tile('Assigned').getByText('6')).toBeTruthy())
    await waitFor(() => expect(tile('Checked in now').getByText('1')).toBeTruthy())
    const asked = world.callsTo('GET', '/api/insights/agents').at(-1)
    expect([asked?.query.get('team_id'), asked?.query.get('range'), asked?.query.get('organization_id')]).toEqual(['night', '30d', 'w1'])
    expect(tile('Agents').getByText('3')).toBeTruthy()
    expect(tile('Assigned').getByText('6')).toBeTruthy()
    expect(tile('Resolved').getByText('5')).toBeTruthy()
    expect(tile('Over SLA now').getByText('1')).toBeTruthy()
    // (2 × 4 + 5 × 2) / 6 = 3.0h; resolution: Ann's 0 is no figure, so Bo's 6h alone.
    expect(tile('Avg 1st response').getByText('3.0h')).toBeTruthy()
    expect(tile('Avg resolution').getByText('6.0h')).toBeTruthy()
    // 3 660 s + 59 s; the outsider's time is not the team's.
    expect(tile('Time on duty').getByText('1h 1m')).toBeTruthy()
    expect(tile('Checked in now').getByText('1')).toBeTruthy()
    // Work first, then score: Ann (90) before Bo (70); the member without figures last, by e-mail.
    expect(rowNames()).toEqual(['Ann Archer', 'Bo Berg', 'cy@desk.test'])
    const [ann, bo, cy] = [...document.querySelectorAll('[data-team-view] tbody tr')] as HTMLElement[]
    expect(within(ann as HTMLElement).getByText('Checked in')).toBeTruthy()
    expect(within(bo as HTMLElement).getByText('Checked in · offline')).toBeTruthy()
    expect(within(bo as HTMLElement).getByText('<1m')).toBeTruthy()
    expect(within(cy as HTMLElement).getAllByText('—').length).toBeGreaterThanOrEqual(4)
    expect(
      within(ann as HTMLElement)
        .getByRole('link', { name: 'Ann Archer' })
        .getAttribute('href'),
    ).toBe('/demo/tickets?filter=AllActive&assigned_agent_id=ann')
    // The on-duty panel beside it.
    expect(await screen.findByText('Ann Archer', { selector: '[data-on-duty]' })).toBeTruthy()
    expect(screen.getByText('Checked in but Quelt Desk closed: Bo Berg')).toBeTruthy()
    // The member picker loads the whole staff in one page.
    expect(world.callsTo('GET', `${ORG}/agent`).at(-1)?.query.get('limit')).toBe('500')
  })

  it('a custom window asks for the team with the window beside 30 days', async () => {
    serve([team('night', 'Night shift', [member('ann', 'Ann')])], { night: [figure('ann', { assigned: 1 })] })
    renderTab({ range: 'custom_range', from: '2026-11-01', to: '2026-11-07', day: '2026-12-20' })
    await screen.findByRole('heading', { name: 'Night shift' })
    const q = world.callsTo('GET', '/api/insights/agents').at(-1)?.query
    expect([q?.get('range'), q?.get('from'), q?.get('to')]).toEqual(['30d', '2026-11-01', '2026-11-07'])
  })

  it('drops the answer of a team no longer selected', async () => {
    let releaseNight: () => void = () => undefined
    const nightHeld = new Promise<void>((resolve) => (releaseNight = resolve))
    world.answer('GET', `${ORG}/agent-teams`, () =>
      ok([team('night', 'Night shift', [member('ann', 'Ann')]), team('day', 'Day shift', [member('bo', 'Bo')])]),
    )
    world.answer('GET', `${ORG}/agent`, () => ok({ items: [] }))
    world.answer('GET', `${ORG}/agent-availability`, () => ok([]))
    world.answer('GET', '/api/insights/agents', async ({ query }) => {
      if (query.get('team_id') === 'night') {
        await nightHeld
        return ok({ agents: [figure('ann', { assigned: 111 })] })
      }
      return ok({ agents: [figure('bo', { assigned: 7 })] })
    })
    renderTab()
    await screen.findByText('Loading team…')
    fireEvent.click(await screen.findByText('Day shift'))
    await screen.findByRole('heading', { name: 'Day shift' })
    releaseNight()
    await waitFor(() => expect(world.callsTo('GET', '/api/insights/agents').length).toBe(2))
    expect(tile('Assigned').getByText('7')).toBeTruthy()
    expect(screen.queryByText('111')).toBeNull()
  })

  it.each([
    [
      'a refusal shows its message',
      () => refuse(403, 'You do not have the insights:read permission'),
      'You do not have the insights:read permission',
    ],
    ['a dropped connection shows the fixed text', unreachable, 'Failed to load team insights'],
  ])('%s, confined to the team view', async (_, reply, text) => {
    serve([team('night', 'Night shift', [member('ann', 'Ann')])], {})
    world.answer('GET', '/api/insights/agents', reply)
    renderTab()
    expect(await screen.findByText(text)).toBeTruthy()
    expect(screen.getByRole('heading', { name: 'Teams' })).toBeTruthy()
  })

  it('without teams invites to create one; an empty team says how to add agents', async () => {
    serve([], {})
    const view = renderTab()
    await screen.findByText('No teams yet. Add the first one above.')
    expect(screen.getByText('Create a team and add agents to see their open and closed tickets here.')).toBeTruthy()
    expect(world.callsTo('GET', '/api/insights/agents')).toEqual([])
    view.unmount()
    serve([team('day', 'Day shift', [])], { day: [] })
    renderTab()
    expect(await screen.findByText('No agents in this team yet. Use the people button next to the team to add agents.')).toBeTruthy()
  })

  it('creating a team selects it and opens its members; saving members asks for the team again', async () => {
    let teams: AgentTeam[] = [team('day', 'Day shift', [member('bo', 'Bo Berg')])]
    serve([], {})
    world.answer('GET', `${ORG}/agent-teams`, () => ok(teams))
    world.answer('POST', `${ORG}/agent-teams`, ({ body }) => {
      const made = team('late', (body as { name: string }).name, [])
      teams = [...teams, made]
      return ok(made)
    })
    world.answer('PUT', `${ORG}/agent-teams/:id/members`, ({ body }, { id }) => {
      const ids = (body as { agent_ids: string[] }).agent_ids
      teams = teams.map((x) =>
        x.id === id
          ? team(
              x.id,
              x.name,
              ids.map((m) => member(m, m === 'ann' ? 'Ann Archer' : m)),
            )
          : x,
      )
      return ok(null)
    })
    renderTab()
    await screen.findByRole('heading', { name: 'Day shift' })
    fireEvent.change(screen.getByLabelText('New team, e.g. Flutter Team'), { target: { value: '  Late shift ' } })
    fireEvent.click(screen.getByRole('button', { name: 'Add' }))
    await screen.findByRole('heading', { name: 'Late shift' })
    expect(world.callsTo('POST', `${ORG}/agent-teams`).map((c) => c.body)).toEqual([{ name: 'Late shift' }])
    const editor = within(document.querySelector('[data-member-editor="late"]') as HTMLElement)
    fireEvent.click(editor.getByLabelText('Ann Archer · ann@desk.test'))
    expect(editor.getByText('1 selected')).toBeTruthy()
    fireEvent.click(editor.getByRole('button', { name: 'Save members' }))
    await waitFor(() => expect(notificationCentre.snapshot().toasts.some((x) => x.title === 'Late shift updated')).toBe(true))
    expect(world.callsTo('PUT', `${ORG}/agent-teams/late/members`).map((c) => c.body)).toEqual([{ agent_ids: ['ann'] }])
    await waitFor(() => expect(rowNames()).toEqual(['Ann Archer']))
    expect(world.callsTo('GET', '/api/insights/agents').filter((c) => c.query.get('team_id') === 'late').length).toBe(2)
  })

  it('renaming to blanks or the same name sends nothing; deleting the selected team selects the first remaining', async () => {
    let teams = [team('a', 'Alpha', []), team('b', 'Bravo', [])]
    serve([], {})
    world.answer('GET', `${ORG}/agent-teams`, () => ok(teams))
    world.answer('DELETE', `${ORG}/agent-teams/:id`, (_, { id }) => {
      teams = teams.filter((x) => x.id !== id)
      return ok(null)
    })
    world.answer('PUT', `${ORG}/agent-teams/:id`, () => ok(null))
    renderTab()
    await screen.findByRole('heading', { name: 'Alpha' })
    const alpha = () => within(document.querySelector('[data-team="a"]') as HTMLElement)
    for (const name of ['   ', 'Alpha']) {
      fireEvent.click(alpha().getByRole('button', { name: 'Rename' }))
      fireEvent.change(alpha().getByLabelText('Team name'), { target: { value: name } })
      fireEvent.click(alpha().getByRole('button', { name: 'Save' }))
    }
    expect(world.callsTo('PUT', `${ORG}/agent-teams/a`)).toEqual([])
    fireEvent.click(alpha().getByRole('button', { name: 'Delete' }))
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Delete' }))
    await screen.findByRole('heading', { name: 'Bravo' })
    expect(world.callsTo('DELETE', `${ORG}/agent-teams/a`).length).toBe(1)
    expect(document.querySelector('[data-team="b"] [aria-pressed="true"]')).toBeTruthy()
  })
})
