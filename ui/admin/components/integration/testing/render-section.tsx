// For tests only: one section of the API integration page in the page's route, signed in to the demo
// workspace (id w1 on http://desk.test).
import type { ComponentType } from 'react'
import { createMemoryRouter, RouterProvider } from 'react-router'
import { saveTokens, saveWorkspaceRecord } from '../../../../core'
import { renderWithProviders } from '../../../../core/testing'

export function signInToDemo() {
  localStorage.clear()
  saveWorkspaceRecord({ id: 'w1', nick_name: 'demo', name: 'Demo Support', server_url: 'http://desk.test' })
  saveTokens(`e30.${btoa(JSON.stringify({ sub: 'u1' }))}.sig`, 'refresh')
}

export function renderSection(Section: ComponentType) {
  const router = createMemoryRouter([{ path: '/:nickname/settings/api-integration', Component: Section }], {
    initialEntries: ['/demo/settings/api-integration'],
  })
  renderWithProviders(<RouterProvider router={router} />)
}
