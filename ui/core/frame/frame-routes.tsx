import { redirect, type RouteObject } from 'react-router'
import { workspaceRecord } from '../api'
import { ErrorPage } from './error-page'

function notFound(): never {
  throw new Response('', { status: 404 })
}

// The frame and each screen load with their routes, so the first workspace screen carries only
// itself. A missing or failing screen shows the error page inside the frame, rail and all.
export function workspaceRoute(screens: RouteObject[]): RouteObject {
  return {
    path: ':nickname',
    lazy: async () => ({ Component: (await import('./workspace-frame')).WorkspaceFrame }),
    children: [
      {
        index: true,
        loader: ({ params }) => {
          const nickname = params['nickname'] ?? ''
          return workspaceRecord(nickname) ? redirect(`/${nickname}/dashboard`) : notFound()
        },
      },
      { errorElement: <ErrorPage />, children: [...screens, { path: '*', loader: notFound }] },
    ],
  }
}

export const placeholderDashboardRoute: RouteObject = {
  path: 'dashboard',
  lazy: async () => ({ Component: (await import('./dashboard-placeholder')).DashboardPlaceholder }),
}
