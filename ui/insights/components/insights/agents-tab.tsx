import { Anchor, Badge, Button, Card, Group, Pagination, SimpleGrid, Stack, Table, Text, Title } from '@mantine/core'
import { BarChart } from '@mantine/charts'
import { useState, type ReactNode } from 'react'
import { Link } from 'react-router'
import { dutyDuration } from '../../../admin'
import { formatNumber, UserText, useT } from '../../../core'
import type { AgentInsight } from '../../model/insights'
import { anyActivity, hoursText, pageCount, pageOf, percentColour, percentText, scoreColour, topPerformer, weightedAverage } from '../../model/period'
import { ChartCard, StatCard } from './chart-card'

const PAGE = 8

export const activeTicketsOf = (nickname: string, agentId: string) =>
  `/${nickname}/tickets?filter=AllActive&assigned_agent_id=${encodeURIComponent(agentId)}`

function Percent({ value }: { value: number | null }) {
  const text = percentText(value)
  return text === '—' ? <Text c="dimmed">—</Text> : <Text c={percentColour(value ?? 0)}>{text}</Text>
}

export interface DutyColumn {
  seconds: Map<string, number>
  /** Opens the agent's check-ins of the period. */
  open: (agent: AgentInsight) => void
}

/** The agents' table: the agents tab's (ranked) and a team's (with each member's presence). */
export function AgentTable({
  nickname,
  agents,
  duty,
  status,
}: {
  nickname: string
  agents: AgentInsight[]
  duty: DutyColumn
  status?: (agent: AgentInsight) => ReactNode
}) {
  const t = useT('insights')
  const [page, setPage] = useState(1)
  const [shown, setShown] = useState(agents)
  if (shown !== agents) {
    setShown(agents)
    setPage(1)
  }
  if (agents.length === 0) return <Text c="dimmed">{t('ins.noAgents')}</Text>
  const columns = [
    ...(status ? [] : ['rank']),
    'agent',
    ...(status ? ['status'] : []),
    'onDuty',
    'assigned',
    'resolved',
    'open',
    'firstResponse',
    'resolution',
    'respSla',
    'resSla',
    'overNow',
    'score',
  ]
  const hover: Record<string, string> = {
    onDuty: t('ins.onDutyHover'),
    firstResponse: t('ins.firstResponseHover'),
    resolution: t('ins.resolutionHover'),
    respSla: t('ins.respSlaHover'),
    resSla: t('ins.resSlaHover'),
    overNow: t('ins.overNowHover'),
  }
  return (
    <>
      <Table.ScrollContainer minWidth={760}>
        <Table highlightOnHover aria-label={t('ins.agentDetails')}>
          <Table.Thead>
            <Table.Tr>
              {columns.map((k) => (
                <Table.Th key={k} title={hover[k]}>
                  {t(`ins.acol.${k}` as 'ins.acol.rank')}
                </Table.Th>
              ))}
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {pageOf(agents, page - 1, PAGE).map((a) => (
              <Table.Tr key={a.agent_id} data-agent={a.agent_id}>
                {status ? null : <Table.Td>{a.rank || '—'}</Table.Td>}
                <Table.Td>
                  <Anchor
                    component={Link}
                    to={activeTicketsOf(nickname, a.agent_id)}
                    title={t('ins.openAgentTickets')}
                    fw={!status && a.rank === 1 ? 700 : undefined}
                  >
                    <UserText>{a.name}</UserText>
                  </Anchor>
                </Table.Td>
                {status ? <Table.Td>{status(a)}</Table.Td> : null}
                <Table.Td>
                  <Button size="compact-xs" variant="subtle" data-duty={a.agent_id} onClick={() => duty.open(a)}>
                    {dutyDuration(duty.seconds.get(a.agent_id) ?? 0)}
                  </Button>
                </Table.Td>
                <Table.Td>{a.assigned}</Table.Td>
                <Table.Td>{a.resolved}</Table.Td>
                <Table.Td>{a.open}</Table.Td>
                <Table.Td>{hoursText(a.first_response_hours)}</Table.Td>
                <Table.Td>{hoursText(a.resolution_hours)}</Table.Td>
                <Table.Td>
                  <Percent value={a.response_compliance} />
                </Table.Td>
                <Table.Td>
                  <Percent value={a.resolution_compliance} />
                </Table.Td>
                <Table.Td c={a.breached_now > 0 ? 'red' : undefined}>{a.breached_now}</Table.Td>
                <Table.Td>{a.assigned > 0 ? <Badge color={scoreColour(a.score)}>{Math.round(a.score)}</Badge> : '—'}</Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      </Table.ScrollContainer>
      {agents.length > PAGE ? <Pagination mt="sm" total={pageCount(agents.length, PAGE)} value={page} onChange={setPage} /> : null}
    </>
  )
}

export function AgentsTab({ nickname, agents, duty }: { nickname: string; agents: AgentInsight[]; duty: DutyColumn }) {
  const t = useT('insights')
  const top = topPerformer(agents)
  const resolved = agents.reduce((n, a) => n + a.resolved, 0)
  const open = agents.reduce((n, a) => n + a.open, 0)
  const over = agents.reduce((n, a) => n + a.breached_now, 0)
  return (
    <Stack>
      <Group justify="space-between">
        <Title order={3}>{t('ins.agentPerformance')}</Title>
        <Badge variant="light">{t('ins.nAgents', { count: agents.length })}</Badge>
      </Group>
      <SimpleGrid cols={{ base: 2, md: 5 }}>
        <StatCard
          label={t('ins.topPerformer')}
          value={top ? <UserText>{top.name}</UserText> : '—'}
          hint={top ? t('ins.topLine', { score: Math.round(top.score), resolved: top.resolved }) : undefined}
          {...(top ? { to: activeTicketsOf(nickname, top.agent_id) } : {})}
        />
        <StatCard label={t('ins.resolved')} value={formatNumber(resolved)} />
        <StatCard label={t('ins.stillOpen')} value={formatNumber(open)} hint={over > 0 ? t('ins.overNow', { count: over }) : undefined} />
        <StatCard label={t('ins.firstResponse')} value={hoursText(weightedAverage(agents, 'first_response_hours'))} />
        <StatCard label={t('ins.resolution')} value={hoursText(weightedAverage(agents, 'resolution_hours'))} />
      </SimpleGrid>
      <ChartCard
        title={t('ins.perAgent')}
        line={t('ins.perAgentLine')}
        rows={anyActivity(agents, ['resolved', 'open']) ? agents : []}
        empty={t('ins.noData')}
        columns={[
          { label: t('ins.acol.agent'), value: (a) => <UserText>{a.name}</UserText> },
          { label: t('ins.resolved'), value: (a) => a.resolved },
          { label: t('ins.open'), value: (a) => a.open },
        ]}
      >
        <BarChart
          h={Math.max(160, agents.length * 34)}
          data={agents.map((a) => ({ name: a.name.length > 14 ? `${a.name.slice(0, 13)}…` : a.name, resolved: a.resolved, open: a.open }))}
          dataKey="name"
          orientation="vertical"
          withLegend
          series={[
            { name: 'resolved', label: t('ins.resolved'), color: 'green.6' },
            { name: 'open', label: t('ins.open'), color: 'blue.6' },
          ]}
        />
      </ChartCard>
      <Card withBorder>
        <Title order={4}>{t('ins.agentDetails')}</Title>
        <Text size="sm" c="dimmed" mb="sm">
          {t('ins.agentDetailsLine')}
        </Text>
        <AgentTable nickname={nickname} agents={agents} duty={duty} />
        <Text size="xs" c="dimmed" mt="sm">
          {t('ins.dutyFootnote')} {t('ins.agentFootnote')}
        </Text>
      </Card>
    </Stack>
  )
}
