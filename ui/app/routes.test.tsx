import { describe, expect, it } from 'vitest'
import { render, screen } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { routes } from './routes'

describe('router', () => {
  it('answers an unknown path with the not-found page', async () => {
    render(<RouterProvider router={createMemoryRouter(routes, { initialEntries: ['/no-such-page/really/not/here'] })} />)
    expect(await screen.findByRole('heading', { name: 'Page not found' })).toBeTruthy()
  })
})
