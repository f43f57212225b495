import { fireEvent, screen, within } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { saveTokens, saveWorkspaceRecord, transport } from '../../../core'
import { renderWithProviders } from '../../../core/testing'
import type { Dashboard, DashboardTicket } from '../../model/insights'
import { DashboardPage } from './dashboard-page'

const realFetch = transport.fetch

const recent: DashboardTicket[] = Array.from({ length: 9 }, (_, i) => ({
  id: `t${i + 1}`,
  ticket_number: `TKT-0000${i + 1}`,
  title: i === 0 ? 'Printer offline' : `Request ${i + 1}`,
  status_name: i < 5 ? 'Open' : 'Closed',
  priority: i === 0 ? 'Urgent' : 'Low',
  agent_name: i === 0 ? 'Alan Archer' : '',
  created_at: '2026-12-01T10:00:00Z',
}))

const fixture: Dashboard = {
  stats: { total: 42, open: 7, pending: 5, closed: 30, agents: 3, contacts: 80, customers: 8 },
  my_work: { assigned_to_me: 4, unread: 2 },
  summary: { my_tickets: 11, today_created: 3, unread_tickets: 6 },
  need_attention: { high_priority: 5, sla_nearing_breach: 1 },
  monthly_stats: [
    { month: 'Jul 2026', count: 0 },
    { month: 'Aug 2026', count: 10 },
    { month: 'Sep 2026', count: 5 },
  ],
  my_performance: { resolved_today: 2, avg_response_minutes: 125, completion_rate: 66.6 },
  recent_tickets: recent,
  decision: {
    scope: 'organization',
    active: 12,
    open: 7,
    unassigned: 3,
    sla_breached: 4,
    response_breached: 1,
    resolution_breached: 3,
    sla_nearing: 2,
    oldest_open: { id: 't9', ticket_number: 'TKT-00009', age_hours: 50 },
    reasons: [{ key: 'unassigned', count: 2, label: 'Nobody assigned', hint: 'No agent', filter: 'New' }],
    by_agent: [{ agent_id: 'a1', agent_name: '', breached: 2, active: 5 }],
    highlights: ['4 tickets are over an SLA target.'],
    worst: [{ id: 't2', ticket_number: 'TKT-00002', title: '', agent_name: '', over_by_minutes: 1500 }],
  },
}

let answers: (() => Response)[] = []
const calls: string[] = []

function answer(status: number, body: unknown): () => Response {
  return () => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })
}

function renderPage() {
  const router = createMemoryRouter([{ path: '/:nickname/dashboard', Component: DashboardPage }], { initialEntries: ['/demo/dashboard'] })
  renderWithProviders(<RouterProvider router={router} />)
}

beforeEach(() => {
  localStorage.clear()
  calls.length = 0
  saveWorkspaceRecord({ id: 'w1', nick_name: 'demo', name: 'Demo Support', server_url: 'http://desk.test' })
  saveTokens(`e30.${btoa(JSON.stringify({ name: 'Ada Admin', sub: 'u1' }))}.sig`, 'refresh')
  transport.fetch = async (input) => {
    calls.push(String(input))
    const next = answers.shift()
    if (!next) throw new Error('no answer queued')
    return next()
  }
})

afterEach(() => {
  transport.fetch = realFetch
  answers = []
})

describe('dashboard page', () => {
  it('shows the figures of the answer with their links', async () => {
    answers = [answer(200, { success: true, data: fixture })]
    renderPage()
    expect(await screen.findByRole('heading', { name: /, Ada Admin$/ })).toBeTruthy()
    expect(calls).toEqual(['http://desk.test/api/dashboard?organization_id=w1'])
    for (const chip of ['Assigned: 4', 'Unread: 2', 'High: 5', 'SLA: 1']) expect(screen.getByText(chip)).toBeTruthy()

    const decision = screen.getByRole('region', { name: 'Decision report' })
    expect(within(decision).getByText('Whole organization')).toBeTruthy()
    expect(within(decision).getByText('1 response · 3 resolution')).toBeTruthy()
    expect(within(decision).getByText('SLA breached').closest('a')?.getAttribute('href')).toBe('/demo/tickets?filter=AllActive&sla_breached=all')
    expect(within(decision).getByText('2 breaching within the hour').getAttribute('href')).toBe('/demo/tickets?filter=AllActive&sla_nearing=any')
    expect(within(decision).getByText('Oldest: TKT-00009 · 2 days').getAttribute('href')).toBe('/demo/tickets/t9')
    expect(within(decision).getByText(/Unnamed agent/).textContent).toBe('Unnamed agent 2 breached · 5 active')
    expect(within(decision).getByText(/TKT-00002/).textContent).toContain('Untitled · Unassigned · 1d over')

    const overview = screen.getByRole('region', { name: 'Organization Overview' })
    expect(within(overview).getByText('Total').closest('a')?.getAttribute('href')).toBe('/demo/tickets?filter=Recently')
    expect(within(overview).getByText('Customers').closest('a')?.getAttribute('href')).toBe('/demo/organizations')
    expect(within(overview).getByText('80')).toBeTruthy()

    expect(screen.getByText('2h 5m')).toBeTruthy()
    expect(screen.getAllByText('67%').length).toBe(2)
    const heights = screen.getAllByTestId('month-bar').map((b) => (b as HTMLElement).style.height)
    expect(heights).toEqual(['4px', '120px', '60px'])
  })

  it('filters and pages the recent tickets on the client', async () => {
    answers = [answer(200, { success: true, data: fixture })]
    renderPage()
    expect(await screen.findByText('9 tickets found')).toBeTruthy()
    expect(screen.getByText('1–8 of 9')).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: 'Next →' }))
    expect(screen.getByText('9–9 of 9')).toBeTruthy()
    fireEvent.change(screen.getByRole('searchbox', { name: 'Search tickets' }), { target: { value: 'printer' } })
    expect(screen.getByText('1 ticket found')).toBeTruthy()
    expect(screen.queryByText(/of 9/)).toBeNull()
    fireEvent.change(screen.getByRole('combobox', { name: 'Priority' }), { target: { value: 'low' } })
    expect(screen.getByText('No tickets match the current filters.')).toBeTruthy()
  })

  it('shows the failure with Retry, and no decision report when the answer has none', async () => {
    answers = [
      answer(500, { success: false, message: 'Database is busy' }),
      answer(200, { success: true, data: { ...fixture, decision: null, recent_tickets: [], monthly_stats: [] } }),
    ]
    renderPage()
    expect((await screen.findByRole('alert')).textContent).toContain('Database is busy')
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }))
    expect(await screen.findByRole('region', { name: 'Organization Overview' })).toBeTruthy()
    expect(screen.queryByRole('region', { name: 'Decision report' })).toBeNull()
    expect(screen.getAllByText('No data').length).toBe(2)
    expect(screen.getByText('0 tickets found')).toBeTruthy()
  })

  it.each([
    ['an answer without a message', answer(503, {}), 'Failed to load dashboard'],
    ['a body that is not JSON', () => new Response('<html>', { status: 502 }), 'Failed to load dashboard'],
    ['success false on 200', answer(200, { success: false, message: 'Not allowed here' }), 'Not allowed here'],
  ])('%s reads %j', async (_name, reply, text) => {
    answers = [reply]
    renderPage()
    expect((await screen.findByRole('alert')).textContent).toContain(text)
  })
})
