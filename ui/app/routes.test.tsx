import { describe, expect, it } from 'vitest'
import { screen } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { routes } from './routes'
import { renderWithProviders } from '../core/testing'

describe('router', () => {
  it('answers an unknown path with the not-found page', async () => {
    renderWithProviders(<RouterProvider router={createMemoryRouter(routes, { initialEntries: ['/no-such-page/really/not/here'] })} />)
    expect(await screen.findByRole('heading', { name: 'Page not found' })).toBeTruthy()
  })
})
