import { Paper, Text, Title } from '@mantine/core'
import { useT } from '../../../core'

export interface ChatComponentProps {
  ticketId: string
  /** Grows after every change that may have posted a system message. */
  refreshKey: number
}

/** The ticket's conversation. */
export function ChatComponent({ ticketId }: ChatComponentProps) {
  const t = useT('tickets')
  return (
    <Paper withBorder p="md" data-chat-ticket={ticketId} style={{ flex: 1, minHeight: 160 }}>
      <Title order={5}>{t('detail.conversation')}</Title>
      <Text c="dimmed" size="sm">
        {t('detail.conversationSoon')}
      </Text>
    </Paper>
  )
}
