// The workflow administration and the board, as lazy routes under the workspace.
import type { RouteObject } from 'react-router'

export const workflowRoutes: RouteObject[] = [
  { path: 'ticket-status', lazy: async () => ({ Component: (await import('./status-list-screen')).StatusListScreen }) },
  { path: 'ticket-status/new', lazy: async () => ({ Component: (await import('./status-form-screens')).NewStatusScreen }) },
  { path: 'ticket-status/:statusId', lazy: async () => ({ Component: (await import('./status-form-screens')).EditStatusScreen }) },
  { path: 'sla-policies', lazy: async () => ({ Component: (await import('./sla-policies-screen')).SlaPoliciesScreen }) },
  { path: 'settings/ticket/*', lazy: async () => ({ Component: (await import('./ticket-settings-screen')).TicketSettingsScreen }) },
  { path: 'tickets-v2', lazy: async () => ({ Component: (await import('../board/board-screen')).BoardScreen }) },
]

export const workflowTitles: Readonly<Record<string, (rest: readonly string[]) => string>> = {
  'ticket-status': () => 'wf.title.statuses',
  'sla-policies': () => 'wf.title.sla',
  'tickets-v2': () => 'wf.title.board',
}
