// The panel's reads and writes of one ticket.
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { serviceData, ServiceError } from '../../../core'
import { participantsApi, ticketsApi } from '../../api'
import { countsKey, historyKey, inboxPrefix, participantsKey, ticketKey } from '../../api/queries'
import { isTicketId } from '../../model/detail-rules'
import type { StatusHistoryEntry, TicketRecord } from '../../model/ticket'
import { itemsOf, type PersonChoice } from '../references'

export const NOT_FOUND = 'Ticket not found'

export function useTicket(nick: string, id: string) {
  return useQuery({
    queryKey: ticketKey(nick, id),
    queryFn: async () => {
      if (!isTicketId(id)) throw new ServiceError(NOT_FOUND, 404)
      const body = await serviceData<{ data: TicketRecord }>(() => ticketsApi.get(nick, { ticket_id: id }), NOT_FOUND)
      return body.data
    },
    retry: (n, err) => !(err instanceof ServiceError && (err.status === 404 || err.status === 400 || err.status === 403)) && n < 1,
    enabled: nick !== '' && id !== '',
  })
}

export function useHistory(nick: string, id: string, enabled: boolean) {
  return useQuery({
    queryKey: historyKey(nick, id),
    queryFn: async () => itemsOf<StatusHistoryEntry>(await serviceData(() => ticketsApi.statusHistory(nick, { ticket_id: id }), 'history')),
    enabled: enabled && nick !== '',
  })
}

export interface ParticipantEntry extends PersonChoice {
  id: string
  user_id: string
  user_name: string
  user_email: string
  type: number
  last_read_at: string | null
}

export function useParticipants(nick: string, id: string, enabled: boolean) {
  return useQuery({
    queryKey: participantsKey(nick, id),
    queryFn: async () =>
      itemsOf<ParticipantEntry>(
        await serviceData(() => participantsApi.listTicketParticipants(nick, { ticket_id: id, page: 1, limit: 50 }), 'participants'),
      ),
    enabled: enabled && nick !== '',
  })
}

/** After a change: the ticket, its history and every list and count that may show it. */
export function useTicketRefresh(nick: string, id: string) {
  const client = useQueryClient()
  return () => {
    void client.invalidateQueries({ queryKey: ticketKey(nick, id) })
    void client.invalidateQueries({ queryKey: historyKey(nick, id) })
    void client.invalidateQueries({ queryKey: participantsKey(nick, id) })
    void client.invalidateQueries({ queryKey: inboxPrefix(nick) })
    void client.invalidateQueries({ queryKey: countsKey(nick) })
  }
}
