import { afterEach, describe, expect, it } from 'vitest'
import { render, screen } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { routes } from './routes'

function renderAt(path: string) {
  render(<RouterProvider router={createMemoryRouter(routes, { initialEntries: [path] })} />)
}

afterEach(() => {
  delete window.__QUELT__
})

describe('start page', () => {
  it('says it runs in the browser without the host', async () => {
    renderAt('/')
    expect(await screen.findByRole('heading', { name: 'Quelt Desk' })).toBeTruthy()
    expect(screen.getByTestId('host-version').textContent).toBe('Running in the browser')
  })

  it.each([
    { name: 'version', invoke: () => Promise.resolve('0.1.20'), text: 'Version 0.1.20' },
    { name: 'bridge error', invoke: () => Promise.reject(new Error('plugin:app|version not allowed')), text: 'plugin:app|version not allowed' },
  ])('shows the host $name', async ({ invoke, text }) => {
    const asked: string[] = []
    window.__QUELT__ = {
      invoke: (cmd: string) => {
        asked.push(cmd)
        return invoke()
      },
      listen: async () => () => undefined,
    }
    renderAt('/')
    expect(await screen.findByText(text)).toBeTruthy()
    expect(new Set(asked)).toEqual(new Set(['plugin:app|version']))
  })
})

describe('error page', () => {
  it('answers an unknown path with the not-found page and a way back', async () => {
    renderAt('/no/such/page')
    expect(await screen.findByRole('heading', { name: 'Page not found' })).toBeTruthy()
    expect(screen.getByRole('link', { name: 'Back to start' }).getAttribute('href')).toBe('/')
  })
})
