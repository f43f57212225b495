import { Avatar, Button, Group, Loader, Modal, Stack, Text, TextInput, Tooltip, UnstyledButton } from '@mantine/core'
import { useDebouncedValue } from '@mantine/hooks'
import { IconCheck } from '@tabler/icons-react'
import { useState } from 'react'
import { useQuery } from '@tanstack/react-query'
import { Chip, displayInitial, serviceKey, UserText, useT } from '../../core'
import { ticketsApi } from '../api'
import { answerOf, toast, useNickname } from '../workflow/service-call'
import { assignableAgents, type PersonOption } from './people-data'

/** Reassigns the ticket; `onForwarded` gets the chosen agent after the service accepted it. */
export function ForwardDialog({
  ticketId,
  assigneeId,
  onClose,
  onForwarded,
}: {
  ticketId: string
  assigneeId: string | null | undefined
  onClose: () => void
  onForwarded: (agent: PersonOption) => void
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const [search, setSearch] = useState('')
  const [debounced] = useDebouncedValue(search, 350)
  const [chosen, setChosen] = useState<PersonOption | null>(null)
  const [sending, setSending] = useState(false)
  const found = useQuery({
    queryKey: serviceKey(nick, 'tickets', 'forward-agents', { q: debounced }),
    queryFn: () => assignableAgents(nick, debounced),
  })
  const agents: PersonOption[] = found.data ?? []
  const loading = found.isLoading

  const forward = async () => {
    if (!chosen) return
    setSending(true)
    const answer = await answerOf(() => ticketsApi.assign(nick, { ticket_id: ticketId, agent_id: chosen.id }))
    setSending(false)
    if (!answer.ok) return toast.error(answer.message || t('wf.forward.failed'))
    onForwarded(chosen)
  }
  return (
    <Modal opened onClose={onClose} title={t('wf.forward.title')}>
      <Stack>
        <TextInput placeholder={t('wf.forward.search')} value={search} onChange={(e) => setSearch(e.currentTarget.value)} data-autofocus />
        <Stack gap={4} mah={320} style={{ overflowY: 'auto' }}>
          {loading ? (
            <Group gap="xs">
              <Loader size="xs" />
              <Text size="sm">{t('wf.people.loadingAgents')}</Text>
            </Group>
          ) : agents.length === 0 ? (
            <Text size="sm" c="dimmed">
              {t('wf.forward.none')}
            </Text>
          ) : (
            agents.map((a) => {
              const current = a.id === assigneeId
              const row = (
                <UnstyledButton
                  key={a.id}
                  disabled={current}
                  data-testid="forward-agent"
                  onClick={() => setChosen(a)}
                  style={{
                    opacity: current ? 0.5 : 1,
                    padding: 6,
                    borderRadius: 6,
                    background: chosen?.id === a.id ? 'var(--mantine-color-blue-light)' : undefined,
                  }}
                >
                  <Group gap="xs" wrap="nowrap">
                    <Avatar size="sm" radius="xl">
                      {displayInitial({ name: a.name })}
                    </Avatar>
                    <Stack gap={0} style={{ flex: 1 }} miw={0}>
                      <Text size="sm" truncate>
                        <UserText>{a.name}</UserText>
                      </Text>
                      <Text size="xs" c="dimmed" truncate>
                        {a.email}
                      </Text>
                    </Stack>
                    {current ? <Chip label={t('wf.forward.assignedTag')} /> : null}
                    {chosen?.id === a.id ? <IconCheck size={16} /> : null}
                  </Group>
                </UnstyledButton>
              )
              return current ? (
                <Tooltip key={a.id} label={t('wf.forward.alreadyAssigned')}>
                  <div>{row}</div>
                </Tooltip>
              ) : (
                row
              )
            })
          )}
        </Stack>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('wf.cancel')}
          </Button>
          <Button disabled={!chosen} loading={sending} onClick={() => void forward()}>
            {t('wf.forward.confirm')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}
