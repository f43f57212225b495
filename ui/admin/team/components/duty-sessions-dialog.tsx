import { Modal, Stack, Text } from '@mantine/core'
import { useEffect, useState } from 'react'
import { currentLanguage, useT } from '../../../core'
import { availabilityApi } from '../../api/team-api'
import type { DutyPeriod, DutySession } from '../../model/team'
import { dutyDuration, endReasonLabel } from '../availability/availability-rules'
import { write } from '../service'

type Load = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'ready'; sessions: DutySession[] }

function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
}

/** "{start} – {end}": the end is only a time on the start's day, "now" while open. */
export function sessionSpan(session: DutySession, nowText: string, language = 'en'): string {
  const full = new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' })
  const time = new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit' })
  const start = new Date(session.started_at)
  if (!session.ended_at) return `${full.format(start)} – ${nowText}`
  const end = new Date(session.ended_at)
  return `${full.format(start)} – ${sameDay(start, end) ? time.format(end) : full.format(end)}`
}

// Each check-in to check-out of one agent in the insights period; mount it anew (a key) per opening.
export function DutySessionsDialog({
  nickname,
  agentId,
  name,
  period,
  onClose,
}: {
  nickname: string
  agentId: string
  name?: string | null
  period: DutyPeriod
  onClose: () => void
}) {
  const t = useT('team')
  const [load, setLoad] = useState<Load>({ kind: 'loading' })
  useEffect(() => {
    let live = true
    void write<{ data?: DutySession[] }>(() => availabilityApi.dutySessions(nickname, { agent_id: agentId, ...period }), t('duty.loadFailed')).then(
      (done) => {
        if (!live) return
        setLoad(done.ok ? { kind: 'ready', sessions: done.body.data ?? [] } : { kind: 'failed', message: done.message || t('duty.loadFailed') })
      },
    )
    return () => {
      live = false
    }
  }, [nickname, agentId, period, t])
  const total = load.kind === 'ready' ? load.sessions.reduce((sum, s) => sum + (s.seconds || 0), 0) : 0
  const reason = (s: DutySession) => {
    if (!s.ended_at) return t('duty.stillIn')
    const label = endReasonLabel(s.end_reason)
    return 'key' in label ? t(label.key) : label.literal
  }
  return (
    <Modal opened onClose={onClose} title={t('duty.title', { name: name || t('duty.agent') })}>
      <Stack gap="sm">
        <Text size="sm" c="dimmed">
          {t('duty.description', { total: dutyDuration(total) })}
        </Text>
        {load.kind === 'loading' ? <Text>{t('duty.loading')}</Text> : null}
        {load.kind === 'failed' ? <Text c="red">{load.message}</Text> : null}
        {load.kind === 'ready' && load.sessions.length === 0 ? <Text c="dimmed">{t('duty.none')}</Text> : null}
        {load.kind === 'ready'
          ? load.sessions.map((s) => (
              <Stack key={s.id} gap={0} data-session={s.id}>
                <Text size="sm">
                  {sessionSpan(s, t('duty.now'), currentLanguage())} · {dutyDuration(s.seconds)}
                </Text>
                <Text size="xs" c="dimmed">
                  {reason(s)}
                </Text>
              </Stack>
            ))
          : null}
      </Stack>
    </Modal>
  )
}
