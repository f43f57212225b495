import '@mantine/charts/styles.css'
import { Alert, Button, Group, Loader, Menu, Stack, Tabs, Text, TextInput, Title } from '@mantine/core'
import { IconCalendar, IconCheck } from '@tabler/icons-react'
import { useMemo, useState } from 'react'
import { DutySessionsDialog } from '../../../admin'
import { useParams } from 'react-router'
import { formatDateTime, useT } from '../../../core'
import { focusDay, initialPeriod, type Period, type PeriodRange } from '../../model/period'
import { AgentsTab, type DutyColumn } from './agents-tab'
import { ParticipantsTab } from './participants-tab'
import { SlaTab } from './sla-tab'
import { TeamsTab } from './teams-tab'
import { TicketsTab } from './tickets-tab'
import { dutyPeriodOf, useDutyTotals, useInsights } from './use-insights'
import { dutyById } from '../../model/team-view'

const RANGES: PeriodRange[] = ['7d', '30d', '90d', 'custom_range']

const dateText = (iso: string) => (iso ? formatDateTime(new Date(`${iso}T00:00:00Z`), { dateStyle: 'medium', timeZone: 'UTC' }) : '…')

function PeriodButton({ period, onChange }: { period: Period; onChange: (p: Period) => void }) {
  const t = useT('insights')
  const label =
    period.range === 'custom_range'
      ? `${dateText(period.from)} – ${dateText(period.to)}`
      : period.range === 'day'
        ? dateText(period.day)
        : t(`ins.range.${period.range}`)
  return (
    <Menu position="bottom-end">
      <Menu.Target>
        <Button variant="default" leftSection={<IconCalendar size={16} />} data-testid="period-button">
          {label}
        </Button>
      </Menu.Target>
      <Menu.Dropdown>
        {RANGES.map((r) => (
          <Menu.Item key={r} onClick={() => onChange({ ...period, range: r })} rightSection={period.range === r ? <IconCheck size={14} /> : null}>
            {t(`ins.range.${r}`)}
          </Menu.Item>
        ))}
      </Menu.Dropdown>
    </Menu>
  )
}

export function InsightsPage() {
  const { nickname = '' } = useParams()
  const t = useT('insights')
  const [period, setPeriod] = useState<Period>(() => initialPeriod())
  const [tab, setTab] = useState<string | null>('tickets')
  const custom = period.range === 'custom_range'
  // A window running backwards, or half given, is not asked for; the fields say why.
  const backwards = custom && period.from !== '' && period.to !== '' && period.from > period.to
  const incomplete = custom && (period.from === '' || period.to === '')
  const asks = !backwards && !incomplete
  const insights = useInsights(nickname, period, t('ins.loadFailed'), asks)
  const data = insights.isPlaceholderData ? undefined : insights.data
  const duty = useDutyTotals(nickname, period, asks)
  const dutyPeriod = useMemo(() => dutyPeriodOf(period), [period])
  const [sessionsOf, setSessionsOf] = useState<{ id: string; name: string; opened: number } | null>(null)
  const dutyColumn: DutyColumn = useMemo(
    () => ({ seconds: dutyById(duty), open: (a) => setSessionsOf({ id: a.agent_id, name: a.name, opened: Date.now() }) }),
    [duty],
  )
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between" align="flex-start">
        <div>
          <Title order={2}>{t('ins.title')}</Title>
          <Text c="dimmed">{t('ins.subtitle')}</Text>
        </div>
        <PeriodButton period={period} onChange={setPeriod} />
      </Group>
      {custom ? (
        <Group align="flex-end">
          <TextInput type="date" label={t('ins.from')} value={period.from} onChange={(e) => setPeriod({ ...period, from: e.currentTarget.value })} />
          <TextInput
            type="date"
            label={t('ins.to')}
            value={period.to}
            error={backwards ? t('ins.backwards') : undefined}
            onChange={(e) => setPeriod({ ...period, to: e.currentTarget.value })}
          />
          <Text size="sm" c="dimmed">
            {t('ins.clickDayHint')}
          </Text>
        </Group>
      ) : null}
      <Tabs value={tab} onChange={setTab} keepMounted={false}>
        <Tabs.List>
          {['tickets', 'agents', 'teams', 'participants', 'sla'].map((k) => (
            <Tabs.Tab key={k} value={k}>
              {t(`ins.tab.${k}` as 'ins.tab.tickets')}
            </Tabs.Tab>
          ))}
        </Tabs.List>
        <Stack pt="md">
          {insights.isError && !data ? (
            <Alert color="red">{t('ins.loadFailed')}</Alert>
          ) : !data ? (
            <Group>
              <Loader size="sm" />
              <Text>{t('ins.loading')}</Text>
            </Group>
          ) : (
            <>
              <Tabs.Panel value="tickets">
                <TicketsTab nickname={nickname} data={data.tickets} dayMode={data.dayMode} onDay={(d) => setPeriod(focusDay(period, d))} />
              </Tabs.Panel>
              <Tabs.Panel value="agents">
                <AgentsTab nickname={nickname} agents={data.agents} duty={dutyColumn} />
              </Tabs.Panel>
              <Tabs.Panel value="teams">
                <TeamsTab nickname={nickname} period={period} duty={duty} onDuty={dutyColumn.open} />
              </Tabs.Panel>
              <Tabs.Panel value="participants">
                <ParticipantsTab data={data.participants} />
              </Tabs.Panel>
              <Tabs.Panel value="sla">
                <SlaTab nickname={nickname} data={data.sla} />
              </Tabs.Panel>
            </>
          )}
        </Stack>
      </Tabs>
      {sessionsOf ? (
        <DutySessionsDialog
          key={sessionsOf.opened}
          nickname={nickname}
          agentId={sessionsOf.id}
          name={sessionsOf.name}
          period={dutyPeriod}
          onClose={() => setSessionsOf(null)}
        />
      ) : null}
    </Stack>
  )
}
