import { IconChartBar, IconLayoutDashboard } from '@tabler/icons-react'
import type { Area } from '../core'
import './i18n'
import './live'
import { dashboardRoute } from './routes/dashboard-route'
import { reportRoutes } from './routes/report-routes'

export const insightsArea: Area = {
  name: 'insights',
  workspaceRoutes: [dashboardRoute, ...reportRoutes],
  rail: [
    { key: 'dashboard', label: 'rail.dashboard', path: '/dashboard', icon: IconLayoutDashboard, order: 10 },
    { key: 'reports', label: 'rail.reports', path: '/reports/ticket', icon: IconChartBar, order: 50, resource: 'report' },
  ],
  titles: { dashboard: () => 'page.dashboard', insights: () => 'page.insights' },
}
