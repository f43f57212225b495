import { useParams } from 'react-router'
import { TicketDetail } from './ticket-detail'

/** One ticket on its own page. */
export function TicketPage() {
  const { ticketId = '' } = useParams()
  return <TicketDetail key={ticketId} ticketId={ticketId} />
}
