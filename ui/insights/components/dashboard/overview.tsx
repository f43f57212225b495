import { Group, Paper, Progress, SimpleGrid, Text, Title, UnstyledButton } from '@mantine/core'
import { Link } from 'react-router'
import { formatNumber, useT } from '../../../core'
import type { Dashboard } from '../../model/insights'
import { averageResponseText } from '../../model/dashboard-rules'
import { DashboardCard } from './card'

function Tile({ label, value, to }: { label: string; value: number | undefined; to: string }) {
  return (
    <UnstyledButton component={Link} to={to} className="dash-tile">
      <Text size="sm" c="dimmed" component="span" truncate>
        {label}
      </Text>
      <Text component="span" className="dash-figure">
        {formatNumber(value ?? 0)}
      </Text>
    </UnstyledButton>
  )
}

export function OrganizationOverview({ data, nickname }: { data: Dashboard; nickname: string }) {
  const t = useT('insights')
  const tickets = `/${nickname}/tickets`
  const s = data.stats ?? {}
  return (
    <DashboardCard id="overview-title" title={t('overview.title')}>
      <SimpleGrid cols={{ base: 2, sm: 4, lg: 7 }} spacing="sm" data-testid="overview-tiles">
        <Tile label={t('overview.total')} value={s.total} to={`${tickets}?filter=Recently`} />
        <Tile label={t('overview.open')} value={s.open} to={`${tickets}?filter=Open`} />
        <Tile label={t('overview.pending')} value={s.pending} to={`${tickets}?filter=Pending`} />
        <Tile label={t('overview.closed')} value={s.closed} to={`${tickets}?filter=Closed`} />
        <Tile label={t('overview.agents')} value={s.agents} to={`/${nickname}/agents`} />
        <Tile label={t('overview.contacts')} value={s.contacts} to={`/${nickname}/contacts`} />
        <Tile label={t('overview.customers')} value={s.customers} to={`/${nickname}/organizations`} />
      </SimpleGrid>
    </DashboardCard>
  )
}

function Figures({ rows }: { rows: [string, string | number][] }) {
  return (
    <dl className="dash-figures">
      {rows.map(([label, value]) => (
        <div key={label}>
          <dt>{label}</dt>
          <dd>{typeof value === 'number' ? formatNumber(value) : value}</dd>
        </div>
      ))}
    </dl>
  )
}

function MineCard({ id, title, line, children }: { id: string; title: string; line: string; children: React.ReactNode }) {
  return (
    <Paper withBorder radius="md" p="md" component="article" aria-labelledby={id}>
      <Title order={3} size="h5" id={id}>
        {title}
      </Title>
      <Text size="sm" c="dimmed" mb="xs">
        {line}
      </Text>
      {children}
    </Paper>
  )
}

export function MyDashboard({ data }: { data: Dashboard }) {
  const t = useT('insights')
  const rate = Math.round(data.my_performance?.completion_rate ?? 0)
  const percent = t('mine.percent', { value: formatNumber(rate) })
  return (
    <section aria-labelledby="mine-title">
      <Title order={2} size="h4" id="mine-title" mb="sm">
        {t('mine.title')}
      </Title>
      <SimpleGrid cols={{ base: 1, md: 3 }} spacing="md">
        <MineCard id="mine-work" title={t('mine.work')} line={t('mine.workLine')}>
          <Figures
            rows={[
              [t('mine.assigned'), data.my_work?.assigned_to_me ?? 0],
              [t('mine.unread'), data.my_work?.unread ?? 0],
              [t('mine.total'), data.summary?.my_tickets ?? 0],
              [t('mine.today'), data.summary?.today_created ?? 0],
            ]}
          />
        </MineCard>
        <MineCard id="mine-urgent" title={t('mine.urgent')} line={t('mine.urgentLine')}>
          <Figures
            rows={[
              [t('mine.high'), data.need_attention?.high_priority ?? 0],
              [t('mine.nearing'), data.need_attention?.sla_nearing_breach ?? 0],
              [t('mine.unreadTickets'), data.summary?.unread_tickets ?? 0],
            ]}
          />
        </MineCard>
        <MineCard id="mine-performance" title={t('mine.performance')} line={t('mine.performanceLine')}>
          <Figures
            rows={[
              [t('mine.resolved'), data.my_performance?.resolved_today ?? 0],
              [t('mine.avg'), averageResponseText(data.my_performance?.avg_response_minutes)],
              [t('mine.rate'), percent],
            ]}
          />
          <Group justify="space-between" mt="xs">
            <Text size="sm" id="completion-label">
              {t('mine.progress')}
            </Text>
            <Text size="sm">{percent}</Text>
          </Group>
          <Progress.Root mt={4}>
            <Progress.Section value={Math.min(rate, 100)} aria-labelledby="completion-label" />
          </Progress.Root>
          <Text size="xs" c="dimmed" mt="xs">
            {t('mine.footnote')}
          </Text>
        </MineCard>
      </SimpleGrid>
    </section>
  )
}
