import type { RouteObject } from 'react-router'
import { composeAreas, workspaceRoute } from '../core'
import { areas } from './areas'
import { RootError, RootLayout } from './root-layout'

const { workspaceRoutes, outsideRoutes } = composeAreas(areas)

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <RootLayout />,
    errorElement: <RootError />,
    // Lazy pages render nothing until their code arrives.
    HydrateFallback: () => null,
    children: [...outsideRoutes, workspaceRoute(workspaceRoutes)],
  },
]
