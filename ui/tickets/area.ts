import { IconTicket } from '@tabler/icons-react'
import type { Area } from '../core'
import './i18n'
import './board/board-data'
import { registerTicketLiveRules } from './live-rules'
import { ticketRoutes } from './routes/ticket-routes'
import { startUnreadBadge } from './unread-badge'
import { workflowRoutes, workflowTitles } from './workflow/routes'

registerTicketLiveRules()
startUnreadBadge()

export const ticketsArea: Area = {
  name: 'tickets',
  workspaceRoutes: [
    ...ticketRoutes,
    ...workflowRoutes,
    {
      path: 'settings/saved-replies',
      lazy: async () => ({ Component: (await import('./conversation/saved-replies-settings')).default }),
    },
    {
      path: 'conversation/:ticketId',
      lazy: async () => ({ Component: (await import('./conversation/conversation-page')).default }),
    },
  ],
  rail: [{ key: 'tickets', label: 'rail.tickets', path: '/tickets', icon: IconTicket, order: 20 }],
  titles: { tickets: (rest) => (rest[0] === 'create' ? 'page.createTicket' : 'page.tickets'), ...workflowTitles },
}
