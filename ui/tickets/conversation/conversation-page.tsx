import { useParams } from 'react-router'
import { ChatComponent } from './chat-component'

// One ticket's conversation on a page of its own (what the detail panel embeds).
export default function ConversationPage() {
  const { ticketId = '' } = useParams()
  return (
    <div className="chat-page">
      <ChatComponent ticketId={ticketId} />
    </div>
  )
}
