import type { RouteObject } from 'react-router'

// The inbox, the creation form and one ticket's page; each loads with its route.
export const ticketRoutes: RouteObject[] = [
  { path: 'tickets', lazy: async () => ({ Component: (await import('../components/inbox/inbox-page')).InboxPage }) },
  { path: 'tickets/create', lazy: async () => ({ Component: (await import('../components/create/create-ticket-page')).CreateTicketPage }) },
  { path: 'tickets/:ticketId', lazy: async () => ({ Component: (await import('../components/detail/ticket-page')).TicketPage }) },
]
