import { Avatar, Badge, Card, Group, List, Progress, SimpleGrid, Stack, Text, Title } from '@mantine/core'
import { DonutChart, LineChart } from '@mantine/charts'
import { formatNumber, UserText, useT } from '../../../core'
import type { ParticipantInsights } from '../../model/insights'
import { anyActivity } from '../../model/period'
import { ChartCard, localDays, StatCard } from './chart-card'

function share(part: number, whole: number): number {
  return whole > 0 ? Math.round((part / whole) * 100) : 0
}

export function ParticipantsTab({ data }: { data: ParticipantInsights }) {
  const t = useT('insights')
  const days = localDays(data.trend)
  const total = data.total_tickets ?? data.open_tickets + data.pending_tickets + data.closed_tickets
  const people = data.agent_count + data.requester_count
  const agentShare = share(data.agent_count, people)
  const parts = [
    { key: 'open', label: t('ins.open'), value: data.open_tickets, color: 'blue' },
    { key: 'pending', label: t('ins.pending'), value: data.pending_tickets, color: 'yellow' },
    { key: 'closed', label: t('ins.closed'), value: data.closed_tickets, color: 'green' },
  ]
  return (
    <Stack>
      <Group justify="space-between">
        <Title order={3}>{t('ins.participantActivity')}</Title>
        <Badge variant="light">{t('ins.periodSummary')}</Badge>
      </Group>
      <SimpleGrid cols={{ base: 2, md: 4 }}>
        <StatCard label={t('ins.totalParticipants')} value={formatNumber(data.total)} hint={t('ins.allTime')} />
        <StatCard label={t('ins.activePeriod')} value={formatNumber(data.active)} hint={t('ins.withActivity')} />
        <StatCard label={t('ins.newPeriod')} value={formatNumber(data.new_count)} hint={t('ins.firstTime')} />
        <StatCard label={t('ins.agents')} value={formatNumber(data.agent_count)} hint={t('ins.supportAgents')} />
      </SimpleGrid>
      <Card withBorder>
        <Group justify="space-between">
          <div>
            <Title order={4}>{t('ins.breakdown')}</Title>
            <Text size="sm" c="dimmed">
              {t('ins.breakdownLine')}
            </Text>
          </div>
          <Badge variant="light">{t('ins.nTotal', { count: total })}</Badge>
        </Group>
        <Progress.Root size="lg" mt="sm">
          {parts.map((p) => (
            <Progress.Section key={p.key} value={share(p.value, total)} color={p.color} aria-label={`${p.label}: ${share(p.value, total)}%`} />
          ))}
        </Progress.Root>
        <SimpleGrid cols={3} mt="sm">
          {parts.map((p) => (
            <div key={p.key}>
              <Text fw={600}>
                {p.label}: {formatNumber(p.value)}
              </Text>
              <Text size="xs" c="dimmed">
                {t('ins.shareOfTotal', { share: share(p.value, total) })}
              </Text>
            </div>
          ))}
        </SimpleGrid>
      </Card>
      <ChartCard
        title={t('ins.activityTrend')}
        line={t('ins.activityTrendLine')}
        rows={anyActivity(days, ['active', 'new', 'returning']) ? days : []}
        empty={t('ins.noTrend')}
        columns={[
          { label: t('ins.day'), value: (d) => d.date },
          { label: t('ins.active'), value: (d) => d.active },
          { label: t('ins.new'), value: (d) => d.new },
          { label: t('ins.returning'), value: (d) => d.returning },
        ]}
      >
        <LineChart
          h={180}
          data={days}
          dataKey="date"
          withLegend
          series={[
            { name: 'active', label: t('ins.active'), color: '#3b82f6' },
            { name: 'new', label: t('ins.new'), color: '#10b981' },
            { name: 'returning', label: t('ins.returning'), color: '#a855f7' },
          ]}
        />
      </ChartCard>
      <SimpleGrid cols={{ base: 1, md: 2 }}>
        <Card withBorder>
          <Title order={4}>{t('ins.top')}</Title>
          <Text size="sm" c="dimmed" mb="sm">
            {t('ins.topParticipantsLine')}
          </Text>
          {data.top_participants.length === 0 ? (
            <Text c="dimmed">{t('ins.noDataYet')}</Text>
          ) : (
            <List type="ordered" spacing="xs">
              {data.top_participants.map((p, i) => {
                const name = p.user_name || p.user_email
                return (
                  <List.Item key={i}>
                    <Group gap="xs" wrap="nowrap">
                      <Avatar size="sm" color={p.type === 2 ? 'violet' : 'blue'}>
                        <UserText>{(name || '?').slice(0, 2).toUpperCase()}</UserText>
                      </Avatar>
                      <UserText>{name || t('ins.unknown')}</UserText>
                      {p.open_count ? <Badge size="xs">{t('ins.openShort', { count: p.open_count })}</Badge> : null}
                      {p.pending_count ? (
                        <Badge size="xs" color="yellow">
                          {t('ins.pendingShort', { count: p.pending_count })}
                        </Badge>
                      ) : null}
                      {p.closed_count ? (
                        <Badge size="xs" color="green">
                          {t('ins.closedShort', { count: p.closed_count })}
                        </Badge>
                      ) : null}
                      <Text ms="auto" fw={600}>
                        {p.ticket_count}
                      </Text>
                    </Group>
                  </List.Item>
                )
              })}
            </List>
          )}
        </Card>
        <ChartCard
          title={t('ins.composition')}
          line={t('ins.compositionLine')}
          rows={
            people
              ? [
                  { name: t('ins.agents'), value: data.agent_count, color: 'violet.6' },
                  { name: t('ins.requesters'), value: data.requester_count, color: 'blue.6' },
                ]
              : []
          }
          empty={t('ins.noDataYet')}
          columns={[
            { label: t('ins.who'), value: (r) => r.name },
            { label: t('ins.count'), value: (r) => r.value },
          ]}
        >
          <DonutChart
            mx="auto"
            chartLabel={t('ins.agentShare', { share: agentShare })}
            data={[
              { name: t('ins.agents'), value: data.agent_count, color: 'violet.6' },
              { name: t('ins.requesters'), value: data.requester_count, color: 'blue.6' },
            ]}
          />
        </ChartCard>
      </SimpleGrid>
    </Stack>
  )
}
