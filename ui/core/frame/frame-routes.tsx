import { redirect, type RouteObject } from 'react-router'
import { workspaceRecord } from '../api'

// The frame and each screen load with their routes, so the first workspace screen carries only itself.
export function workspaceRoute(screens: RouteObject[]): RouteObject {
  return {
    path: ':nickname',
    lazy: async () => ({ Component: (await import('./workspace-frame')).WorkspaceFrame }),
    children: [
      {
        index: true,
        loader: ({ params }) => {
          const nickname = params['nickname'] ?? ''
          if (workspaceRecord(nickname)) return redirect(`/${nickname}/dashboard`)
          throw new Response('', { status: 404 })
        },
      },
      ...screens,
    ],
  }
}

export const placeholderDashboardRoute: RouteObject = {
  path: 'dashboard',
  lazy: async () => ({ Component: (await import('./dashboard-placeholder')).DashboardPlaceholder }),
}
