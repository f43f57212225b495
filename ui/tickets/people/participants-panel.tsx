import {
  ActionIcon,
  Avatar,
  Button,
  Checkbox,
  Group,
  Loader,
  Modal,
  SegmentedControl,
  Skeleton,
  Stack,
  Text,
  TextInput,
  Tooltip,
} from '@mantine/core'
import { useDebouncedValue } from '@mantine/hooks'
import { IconTrash, IconUserPlus } from '@tabler/icons-react'
import { useEffect, useRef, useState } from 'react'
import { useQuery } from '@tanstack/react-query'
import { confirm, displayInitial, serviceKey, UserText, useT } from '../../core'
import { participantsApi } from '../api'
import type { ParticipantEntry } from '../model/people-and-links'
import { answerOf, useNickname } from '../workflow/service-call'
import { searchPeople, type PersonOption } from './people-data'

/** The assignee first (by name, trimmed, any case), then the others as received. */
export function orderParticipants(list: readonly ParticipantEntry[], assigneeName: string | null | undefined): ParticipantEntry[] {
  const name = (assigneeName ?? '').trim().toLowerCase()
  const first = list.findIndex((p) => name !== '' && (p.user_name ?? '').trim().toLowerCase() === name)
  if (first < 0) return [...list]
  return [list[first] as ParticipantEntry, ...list.filter((_, i) => i !== first)]
}

export function ParticipantsPanel({
  ticketId,
  assigneeName,
  participants,
  loading,
  onChanged,
  confirmRemoval = true,
}: {
  ticketId: string
  assigneeName: string | null | undefined
  participants: readonly ParticipantEntry[]
  loading: boolean
  onChanged: () => void
  confirmRemoval?: boolean
}) {
  const t = useT('tickets')
  const nick = useNickname()
  const [adding, setAdding] = useState(false)
  const ordered = orderParticipants(participants, assigneeName)
  const remove = async (p: ParticipantEntry) => {
    if (confirmRemoval && !(await confirm(t('wf.people.removeQuestion'), { confirmText: t('wf.people.remove'), destructive: true }))) return
    const answer = await answerOf(() => participantsApi.deleteTicketParticipant(nick, { ticket_id: ticketId, participant_id: p.id }))
    if (!answer.ok) console.warn('Delete failed')
    onChanged()
  }
  return (
    <Stack gap="xs">
      <Group justify="space-between">
        <Text fw={600}>
          {t('wf.people.title')}
          {participants.length > 0 ? ` (${participants.length})` : ''}
        </Text>
        <Button size="compact-sm" variant="light" leftSection={<IconUserPlus size={14} />} onClick={() => setAdding(true)}>
          {t('wf.people.add')}
        </Button>
      </Group>
      {loading ? (
        [0, 1, 2].map((i) => <Skeleton key={i} height={32} />)
      ) : ordered.length === 0 ? (
        <Stack gap={2}>
          <Text size="sm">{t('wf.people.empty')}</Text>
          <Text size="xs" c="dimmed">
            {t('wf.people.emptyHint')}
          </Text>
        </Stack>
      ) : (
        ordered.map((p, i) => {
          const assigned = i === 0 && (p.user_name ?? '').trim().toLowerCase() === (assigneeName ?? '').trim().toLowerCase()
          return (
            <Group key={p.id} justify="space-between" wrap="nowrap" data-testid="participant-row">
              <Group gap="xs" wrap="nowrap" miw={0}>
                <Avatar size="sm" radius="xl">
                  {displayInitial({ name: p.user_name })}
                </Avatar>
                <Stack gap={0} miw={0}>
                  <Text size="sm" fw={assigned ? 700 : 400} truncate>
                    <UserText>{p.user_name}</UserText>
                    {assigned ? ` ${t('wf.people.assigned')}` : ''}
                  </Text>
                  <Text size="xs" c="dimmed">
                    {p.type === 2 ? t('wf.people.agent') : t('wf.people.requester')}
                  </Text>
                </Stack>
              </Group>
              <Tooltip label={t('wf.people.removeTip')}>
                <ActionIcon variant="subtle" color="red" aria-label={t('wf.people.removeTip')} onClick={() => void remove(p)}>
                  <IconTrash size={14} />
                </ActionIcon>
              </Tooltip>
            </Group>
          )
        })
      )}
      {adding ? (
        <AddParticipantDialog
          ticketId={ticketId}
          onClose={() => setAdding(false)}
          onAdded={() => {
            setAdding(false)
            onChanged()
          }}
        />
      ) : null}
    </Stack>
  )
}

export function AddParticipantDialog({ ticketId, onClose, onAdded }: { ticketId: string; onClose: () => void; onAdded: () => void }) {
  const t = useT('tickets')
  const nick = useNickname()
  const [mode, setMode] = useState<'agent' | 'requester'>('agent')
  const [search, setSearch] = useState('')
  const [debounced] = useDebouncedValue(search, 350)
  const [selected, setSelected] = useState<{ agent: string[]; requester: string[] }>({ agent: [], requester: [] })
  const [highlight, setHighlight] = useState(0)
  const input = useRef<HTMLInputElement>(null)

  const found = useQuery({
    queryKey: serviceKey(nick, 'tickets', 'people-search', { mode, search: debounced }),
    queryFn: () => searchPeople(nick, mode, debounced),
  })
  const results: PersonOption[] = found.data ?? []
  const loading = found.isLoading
  useEffect(() => input.current?.focus(), [])

  const current = selected[mode]
  const toggle = (id: string) => setSelected({ ...selected, [mode]: current.includes(id) ? current.filter((x) => x !== id) : [...current, id] })
  const add = async (ids: readonly string[]) => {
    try {
      await Promise.all(
        ids.map((user_id) => participantsApi.addTicketParticipant(nick, { ticket_id: ticketId, body: { type: mode === 'agent' ? 2 : 0, user_id } })),
      )
    } catch (err) {
      console.warn('Add error:', err)
    }
    onAdded()
  }
  return (
    <Modal opened onClose={onClose} title={t('wf.people.addTitle')}>
      <Stack>
        <SegmentedControl
          value={mode}
          onChange={(v) => {
            setMode(v as 'agent' | 'requester')
            setSearch('')
            setHighlight(0)
          }}
          data={[
            { value: 'agent', label: t('wf.people.agent') },
            { value: 'requester', label: t('wf.people.requester') },
          ]}
        />
        <TextInput
          ref={input}
          placeholder={t('wf.people.search')}
          value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'ArrowDown') setHighlight(Math.min(results.length - 1, highlight + 1))
            if (e.key === 'ArrowUp') setHighlight(Math.max(0, highlight - 1))
            if (e.key === 'Enter') {
              const pick = results[highlight]
              if (current.length > 0) void add(current)
              else if (pick) void add([pick.id])
            }
          }}
        />
        <Stack gap={4} mah={280} style={{ overflowY: 'auto' }}>
          {loading ? (
            <Group gap="xs">
              <Loader size="xs" />
              <Text size="sm">{mode === 'agent' ? t('wf.people.loadingAgents') : t('wf.people.loadingRequesters')}</Text>
            </Group>
          ) : results.length === 0 ? (
            <Text size="sm" c="dimmed">
              {t('wf.noResults')}
            </Text>
          ) : (
            results.map((r, i) => (
              <Checkbox
                key={r.id}
                checked={current.includes(r.id)}
                onMouseEnter={() => setHighlight(i)}
                onChange={() => {
                  toggle(r.id)
                  setHighlight(i)
                }}
                label={
                  <Text size="sm" fw={i === highlight ? 600 : 400}>
                    <UserText>{r.name}</UserText>{' '}
                    <Text span size="xs" c="dimmed">
                      {r.email}
                    </Text>
                  </Text>
                }
              />
            ))
          )}
        </Stack>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('wf.cancel')}
          </Button>
          <Button disabled={current.length === 0} onClick={() => void add(current)}>
            {t('wf.people.addConfirm')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}
