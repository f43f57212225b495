import type { RouteObject } from 'react-router'
import { ErrorPage, workspaceRoute } from '../core'
import { signInRoutes } from '../directory'
import { dashboardRoute } from '../insights'
import { RootLayout } from './root-layout'

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <RootLayout />,
    errorElement: <ErrorPage />,
    // Lazy pages render nothing until their code arrives.
    HydrateFallback: () => null,
    children: [
      ...signInRoutes,
      // Screens inside a workspace: each area adds its routes to this list.
      workspaceRoute([dashboardRoute]),
    ],
  },
]
