import type { RouteObject } from 'react-router'

// The workspace's landing page; loaded with its route.
export const dashboardRoute: RouteObject = {
  path: 'dashboard',
  lazy: async () => ({ Component: (await import('../components/dashboard/dashboard-page')).DashboardPage }),
}
