import { Paper } from '@mantine/core'
import { ChatComponent as Conversation } from '../../conversation'

export interface ChatComponentProps {
  ticketId: string
  /** Grows after every change that may have posted a system message. */
  refreshKey: number
}

/** The ticket's conversation. */
export function ChatComponent({ ticketId, refreshKey }: ChatComponentProps) {
  return (
    <Paper withBorder data-chat-ticket={ticketId} style={{ flex: 1, minHeight: 360, display: 'flex', flexDirection: 'column' }}>
      <Conversation ticketId={ticketId} refreshTrigger={refreshKey} />
    </Paper>
  )
}
