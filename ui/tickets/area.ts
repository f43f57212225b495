import { IconTicket } from '@tabler/icons-react'
import type { Area } from '../core'
import './i18n'
import { registerTicketLiveRules } from './live-rules'
import { ticketRoutes } from './routes/ticket-routes'
import { startUnreadBadge } from './unread-badge'

registerTicketLiveRules()
startUnreadBadge()

export const ticketsArea: Area = {
  name: 'tickets',
  workspaceRoutes: ticketRoutes,
  rail: [{ key: 'tickets', label: 'rail.tickets', path: '/tickets', icon: IconTicket, order: 20 }],
  titles: { tickets: (rest) => (rest[0] === 'create' ? 'page.createTicket' : 'page.tickets') },
}
