import { Stack, Text, Title } from '@mantine/core'
import { useEffect, useState } from 'react'
import { useT } from '../../../core'
import { availabilityApi } from '../../api/team-api'
import type { AgentAvailability } from '../../model/team'
import { write } from '../service'

export const ON_DUTY_REFRESH_MS = 30_000

const nameOf = (e: AgentAvailability) => e.name || e.email

/** Every agent's check-in state, fetched on mount and every 30 s; a failure keeps the last list. No workspace, no calls. */
export function useAgentAvailability(nickname: string): AgentAvailability[] {
  const [entries, setEntries] = useState<AgentAvailability[]>([])
  useEffect(() => {
    if (!nickname) return
    let live = true
    const fetchOnce = async () => {
      const done = await write<{ data?: AgentAvailability[] }>(() => availabilityApi.list(nickname), '')
      if (live && done.ok && Array.isArray(done.body.data)) setEntries(done.body.data)
    }
    void fetchOnce()
    const timer = setInterval(() => void fetchOnce(), ON_DUTY_REFRESH_MS)
    return () => {
      live = false
      clearInterval(timer)
    }
  }, [nickname])
  return entries
}

// Below the teams panel: who is on duty now, and who is checked in with the program closed.
export function OnDutyPanel({ nickname, entries }: { nickname: string; entries?: AgentAvailability[] }) {
  const t = useT('team')
  const own = useAgentAvailability(entries ? '' : nickname)
  const list = entries ?? own
  const onDuty = list.filter((e) => e.available && e.online)
  const closed = list.filter((e) => e.available && !e.online)
  return (
    <Stack gap={4} className="on-duty-panel">
      <Title order={5}>{t('onDuty.heading')}</Title>
      <Text size="xs" c="dimmed">
        {t('onDuty.text')}
      </Text>
      <Text size="sm" data-on-duty>
        {onDuty.length ? onDuty.map(nameOf).join(', ') : t('onDuty.nobody')}
      </Text>
      {closed.length ? (
        <Text size="sm" c="orange">
          {t('onDuty.closedButIn', { names: closed.map(nameOf).join(', ') })}
        </Text>
      ) : null}
    </Stack>
  )
}
