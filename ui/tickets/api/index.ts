export { ticketsApi } from './tickets-api'
export { ticketStatusApi, slaPoliciesApi, ticketSettingsApi } from './ticket-admin-api'
export { chatApi } from './conversation-api'
export { participantsApi, ticketLinksApi, projectsApi } from './people-and-links-api'
