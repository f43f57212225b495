import type { RouteObject } from 'react-router'

// The insights screen and the reports; each loads with its route.
export const reportRoutes: RouteObject[] = [
  { path: 'insights', lazy: async () => ({ Component: (await import('../components/insights/insights-page')).InsightsPage }) },
  { path: 'reports/ticket', lazy: async () => ({ Component: (await import('../components/reports/ticket-report-page')).TicketReportPage }) },
  { path: 'reports/agents', lazy: async () => ({ Component: (await import('../components/reports/agent-report-page')).AgentReportPage }) },
  {
    path: 'reports/participants',
    lazy: async () => ({ Component: (await import('../components/reports/participant-report-page')).ParticipantReportPage }),
  },
]
