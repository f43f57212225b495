// The ticket's edit dialog opened from the board: the detail panel's own dialog, over the full
// record and history the board loads for it.
import { Loader, Modal } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import { useEffect } from 'react'
import { serviceData, useT } from '../../core'
import { ticketsApi } from '../api'
import { EditDialog } from '../components/detail/edit-dialog'
import { hasProgressed } from '../model/detail-rules'
import type { StatusHistoryEntry, StatusReference, TicketRecord } from '../model/ticket'
import { useNickname } from '../workflow/service-call'
import { boardKeys } from './board-data'

async function loadRecord(nick: string, id: string): Promise<{ ticket: TicketRecord; history: StatusHistoryEntry[] }> {
  const [ticket, history] = await Promise.all([
    serviceData<{ data: TicketRecord }>(() => ticketsApi.get(nick, { ticket_id: id }), 'Failed to load the ticket'),
    serviceData<{ data?: StatusHistoryEntry[] }>(() => ticketsApi.statusHistory(nick, { ticket_id: id }), '').catch(() => ({ data: [] })),
  ])
  return { ticket: ticket.data, history: history.data ?? [] }
}

export function BoardEditDialog({
  ticketId,
  statuses,
  onClose,
  onSaved,
}: {
  ticketId: string
  statuses: readonly StatusReference[]
  onClose: () => void
  onSaved: () => void
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const record = useQuery({
    queryKey: [...boardKeys.detail(nick, ticketId), 'record'],
    queryFn: () => loadRecord(nick, ticketId),
    staleTime: 0,
  })
  // A ticket that cannot be loaded closes the dialog again: the board shows no messages.
  useEffect(() => {
    if (record.isError) onClose()
  }, [record.isError, onClose])
  if (record.isError) return null
  if (!record.data)
    return (
      <Modal opened onClose={onClose} title={t('edit.title')}>
        <Loader size="sm" />
      </Modal>
    )
  return (
    <EditDialog
      ticket={record.data.ticket}
      statuses={[...statuses]}
      locked={hasProgressed(statuses, record.data.history)}
      onClose={onClose}
      onSaved={onSaved}
    />
  )
}
