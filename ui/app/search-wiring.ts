import { provideSearchRequests } from '../core'
import { agentsApi } from '../admin'
import { contactsApi } from '../directory'
import { ticketsApi, ticketStatusApi } from '../tickets'

// The search palette lives in core and cannot reach the areas itself; the composition root
// hands it their operations.
export function wireSearch(): void {
  provideSearchRequests({
    tickets: (nick, q) => ticketsApi.search(nick, { q, filter_type: 'all', page: 1, limit: 10 }),
    contacts: (nick, q, kind) => contactsApi.search(nick, { q, page: 1, limit: 8, types: kind }),
    agents: (nick, q) => agentsApi.list(nick, { page: 1, limit: 6, q }),
    ticketStatuses: (nick) => ticketStatusApi.list(nick, { page: 1, limit: 50 }),
  })
}
