import { IconTicket } from '@tabler/icons-react'
import type { Area } from '../core'
import './i18n'

// The rail entry shows once a route serves its path.
export const ticketsArea: Area = {
  name: 'tickets',
  workspaceRoutes: [],
  rail: [{ key: 'tickets', label: 'rail.tickets', path: '/tickets', icon: IconTicket, order: 20 }],
}
