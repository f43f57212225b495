import { Alert, Card, Grid, SimpleGrid, Stack, Text, Title, Tooltip } from '@mantine/core'
import { useMemo, useState } from 'react'
import {
  dutyDuration,
  OnDutyPanel,
  presenceLabel,
  TeamsPanel,
  useAgentAvailability,
  useAgentTeams,
  type AgentAvailability,
  type AgentTeam,
  type DutyTotal,
} from '../../../admin'
import { formatNumber, UserText, useT } from '../../../core'
import type { AgentInsight } from '../../model/insights'
import { hoursText, type Period } from '../../model/period'
import { dutyById, teamRows, teamTiles } from '../../model/team-view'
import { AgentTable, type DutyColumn } from './agents-tab'
import { StatCard } from './chart-card'
import { useTeamInsights } from './use-insights'

const TONE = { green: 'green', amber: 'orange', grey: 'dimmed', none: 'dimmed' } as const

function PresenceCell({ entry }: { entry: AgentAvailability | undefined }) {
  const t = useT('team')
  const p = presenceLabel(entry)
  const text = (
    <Text size="sm" c={TONE[p.tone]} span>
      {t(p.label as 'presence.none')}
    </Text>
  )
  return p.hover ? <Tooltip label={t(p.hover as 'presence.none')}>{text}</Tooltip> : text
}

function TeamView({
  nickname,
  team,
  insights,
  duty,
  presence,
  onDuty,
}: {
  nickname: string
  team: AgentTeam
  insights: AgentInsight[]
  duty: DutyTotal[]
  presence: AgentAvailability[]
  onDuty: DutyColumn['open']
}) {
  const t = useT('insights')
  const rows = useMemo(() => teamRows(team, insights), [team, insights])
  const tiles = teamTiles(team, rows, duty, presence)
  const byAgent = useMemo(() => new Map(presence.map((p) => [p.agent_id, p])), [presence])
  const seconds = useMemo(() => dutyById(duty), [duty])
  return (
    <Stack data-team-view={team.id}>
      <div>
        <Title order={3}>
          <UserText>{team.name}</UserText>
        </Title>
        <Text size="sm" c="dimmed">
          {t('tv.line')}
        </Text>
      </div>
      <SimpleGrid cols={{ base: 2, md: 3, lg: 5 }}>
        <StatCard label={t('tv.agents')} value={formatNumber(tiles.agents)} />
        <StatCard label={t('tv.assigned')} value={formatNumber(tiles.assigned)} />
        <StatCard label={t('tv.resolved')} value={formatNumber(tiles.resolved)} />
        <StatCard label={t('tv.open')} value={formatNumber(tiles.open)} />
        <StatCard label={t('tv.avgFirstResponse')} value={hoursText(tiles.firstResponse)} />
        <StatCard label={t('tv.avgResolution')} value={hoursText(tiles.resolution)} />
        <StatCard
          label={t('tv.overSla')}
          value={
            <Text span inherit c={tiles.overNow > 0 ? 'red' : undefined}>
              {formatNumber(tiles.overNow)}
            </Text>
          }
        />
        <StatCard label={t('tv.onDuty')} value={dutyDuration(tiles.onDutySeconds)} />
        <StatCard label={t('tv.checkedIn')} value={formatNumber(tiles.checkedInNow)} />
      </SimpleGrid>
      {team.members.length === 0 ? (
        <Text c="dimmed">{t('tv.noMembers')}</Text>
      ) : (
        <Card withBorder>
          <AgentTable
            nickname={nickname}
            agents={rows}
            duty={{ seconds, open: onDuty }}
            status={(a) => <PresenceCell entry={byAgent.get(a.agent_id)} />}
          />
          <Text size="xs" c="dimmed" mt="sm">
            {t('tv.footnote')}
          </Text>
        </Card>
      )}
    </Stack>
  )
}

/** The Teams tab: team management and who is on duty on the left, the selected team's figures on the right. */
export function TeamsTab({ nickname, period, duty, onDuty }: { nickname: string; period: Period; duty: DutyTotal[]; onDuty: DutyColumn['open'] }) {
  const t = useT('insights')
  const [selected, setSelected] = useState<string | null>(null)
  // Polled only while this tab is mounted: the tabs unmount hidden panels.
  const presence = useAgentAvailability(nickname)
  const teams = useAgentTeams(nickname)
  const team = teams.data?.find((x) => x.id === selected) ?? null
  const insights = useTeamInsights(nickname, period, team, t('tv.loadFailed'))
  return (
    <Grid>
      <Grid.Col span={{ base: 12, md: 4 }}>
        <Stack gap="lg">
          <TeamsPanel nickname={nickname} selectedTeamId={selected} onSelect={setSelected} />
          <OnDutyPanel nickname={nickname} entries={presence} />
        </Stack>
      </Grid.Col>
      <Grid.Col span={{ base: 12, md: 8 }}>
        {!team ? (
          <Text c="dimmed">{t('ins.noTeams')}</Text>
        ) : insights.isError ? (
          <Alert color="red">{insights.error.message || t('tv.loadFailed')}</Alert>
        ) : !insights.data ? (
          <Text c="dimmed">{t('tv.loading')}</Text>
        ) : (
          <TeamView nickname={nickname} team={team} insights={insights.data} duty={duty} presence={presence} onDuty={onDuty} />
        )}
      </Grid.Col>
    </Grid>
  )
}
