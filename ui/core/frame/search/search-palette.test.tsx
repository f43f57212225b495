import { act, fireEvent, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { saveWorkspaceRecord } from '../../api'
import { SearchPalette } from './search-palette'
import { provideSearchRequests } from './search-requests'
import type { SearchRequests } from './search-lookups'
import { renderWithProviders } from '../../ui/testing'

let asked: string[]

function answer(body: unknown): Promise<Response> {
  return Promise.resolve(Response.json(body))
}

// One ticket also comes back as a contact; the supplier lookup fails outright.
const requests: SearchRequests = {
  tickets: (_nick, q) => {
    asked.push(`tickets:${q}`)
    return answer({
      data: {
        items: [
          { id: 't1', title: 'Printer on fire', ticket_number: '17', contact_name: 'Ana' },
          { id: 'shared', title: '' },
        ],
      },
    })
  },
  contacts: (_nick, q, kind) => {
    asked.push(`contacts${kind}:${q}`)
    if (kind === 2) return Promise.reject(new Error('offline'))
    return answer(
      kind === 0
        ? {
            data: [
              { id: 'shared', name: 'Dup' },
              { id: 'c1', display_name: 'Ana Lima', email: 'ana@x.test' },
            ],
          }
        : { items: [] },
    )
  },
  agents: () => answer([{ id: 'a1', name: 'Ada' }]),
  ticketStatuses: () =>
    answer({
      data: {
        items: [
          { id: 's1', name: 'Waiting on customer', ticket_count: 3 },
          { id: 's2', name: 'Open' },
        ],
      },
    }),
}

function Harness() {
  return <SearchPalette nickname="demo" open onClose={() => fireEvent.click(document.body)} />
}

function renderPalette() {
  const router = createMemoryRouter(
    [
      { path: '/demo/dashboard', element: <Harness /> },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/demo/dashboard'] },
  )
  renderWithProviders(<RouterProvider router={router} />)
  return router
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms)
  })
}

function selected(): string {
  return screen.getByRole('option', { selected: true }).textContent ?? ''
}

beforeEach(() => {
  vi.useFakeTimers()
  localStorage.clear()
  asked = []
  saveWorkspaceRecord({ id: 'w-demo', nick_name: 'demo', name: 'Demo', server_url: 'http://desk.test' })
  provideSearchRequests(requests)
})

afterEach(() => {
  vi.useRealTimers()
})

describe('search palette', () => {
  it('searches once after typing stops, groups results, moves with arrows and opens with Enter', async () => {
    const router = renderPalette()
    const input = screen.getByRole('combobox', { name: 'Search' })
    await advance(50)
    expect(document.activeElement).toBe(input)
    expect(screen.getByText('Type to search tickets, contacts, customers, agents and more…')).toBeTruthy()

    for (const text of ['p', 'pr', 'pri']) {
      await advance(100)
      fireEvent.change(input, { target: { value: text } })
    }
    await advance(299)
    expect(asked).toEqual([])
    await advance(1)
    expect(asked).toEqual(['tickets:pri', 'contacts0:pri', 'contacts1:pri', 'contacts2:pri'])

    const headings = Array.from(document.querySelectorAll('.palette-group')).map((h) => h.textContent)
    expect(headings).toEqual(['Tickets', 'Contacts', 'Agents'])
    expect(screen.getAllByRole('option').map((o) => o.querySelector('.palette-title')?.textContent)).toEqual([
      '#17 Printer on fire',
      'Untitled',
      'Ana Lima',
      'Ada',
    ])
    expect(selected()).toContain('Printer on fire')

    fireEvent.keyDown(input, { key: 'ArrowUp' })
    expect(selected()).toContain('Printer on fire')
    for (let i = 0; i < 5; i += 1) fireEvent.keyDown(input, { key: 'ArrowDown' })
    expect(selected()).toContain('Ada')
    fireEvent.keyDown(input, { key: 'ArrowUp' })
    expect(selected()).toContain('Ana Lima')
    fireEvent.mouseEnter(screen.getAllByRole('option')[0] as HTMLElement)
    expect(selected()).toContain('Printer on fire')

    fireEvent.keyDown(input, { key: 'Enter' })
    await advance(0)
    const { pathname, search } = router.state.location
    expect(pathname).toBe('/demo/tickets/t1')
    expect(Object.fromEntries(new URLSearchParams(search))).toEqual({ title: 'Printer on fire', number: '17', status: 'Open', from: '/demo/tickets' })
  })

  it.each([
    { query: 'waiting', titles: ['Waiting on customer'], subtitle: '3 tickets' },
    { query: 'zzz', titles: [], subtitle: null },
  ])('keeps only ticket statuses whose name holds "$query"', async ({ query, titles, subtitle }) => {
    provideSearchRequests({ ...requests, tickets: () => answer([]), contacts: () => answer([]), agents: () => answer([]) })
    renderPalette()
    fireEvent.change(screen.getByRole('combobox'), { target: { value: `  ${query} ` } })
    await advance(300)
    expect(screen.queryAllByRole('option').map((o) => o.querySelector('.palette-title')?.textContent)).toEqual(titles)
    if (subtitle) expect(screen.getByText(subtitle)).toBeTruthy()
    else expect(screen.getByText(`No results for "${query}"`)).toBeTruthy()
  })

  it('says the workspace is unknown without a stored record', async () => {
    localStorage.clear()
    renderPalette()
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'x' } })
    await advance(300)
    expect(screen.getByRole('alert').textContent).toBe('Organization not found')
    expect(asked).toEqual([])
  })
})

describe('search without the service', () => {
  it.each([
    {
      name: 'nothing answers',
      fails: () => Promise.reject(new TypeError('Failed to fetch')),
      text: 'Cannot reach the service. Search will work again once it answers.',
    },
    { name: 'every lookup is refused', fails: () => Promise.resolve(new Response(null, { status: 500 })), text: 'No results for "printer"' },
  ])('$name → $text', async ({ fails, text }) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    provideSearchRequests({ tickets: fails, contacts: fails, agents: fails, ticketStatuses: fails })
    renderPalette()
    fireEvent.change(screen.getByRole('combobox', { name: 'Search' }), { target: { value: 'printer' } })
    await advance(300)
    await advance(0)
    expect(screen.getByText(text)).toBeTruthy()
  })
})
