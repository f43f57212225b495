import { Badge, Card, Group, Pagination, SimpleGrid, Stack, Table, Text, Title } from '@mantine/core'
import { BarChart, DonutChart } from '@mantine/charts'
import { useState } from 'react'
import { useNavigate } from 'react-router'
import { formatDateTime, formatNumber, UserText, useT } from '../../../core'
import type { TicketInsights } from '../../model/insights'
import { anyActivity, pageCount, pageOf, ticketCounts } from '../../model/period'
import { priorityKey } from '../../model/dashboard-rules'
import { ChartCard, dayLabel, localDays, StatCard } from './chart-card'

const ROWS = 8
const COLOURS = { open: '#3b82f6', closed: '#10b981', resolved: '#f59e0b' }

function statusColour(status: string): string {
  const s = status.toLowerCase()
  return s.includes('open') ? 'blue' : s.includes('closed') ? 'green' : s.includes('resolved') || s.includes('pending') ? 'yellow' : 'gray'
}

export function TicketsTab({
  nickname,
  data,
  dayMode,
  onDay,
}: {
  nickname: string
  data: TicketInsights
  dayMode: boolean
  onDay: (isoDate: string) => void
}) {
  const t = useT('insights')
  const navigate = useNavigate()
  const counts = ticketCounts(data, dayMode)
  const [page, setPage] = useState(1)
  const [shown, setShown] = useState(data.tickets)
  // A new ticket list starts at its first page.
  if (shown !== data.tickets) {
    setShown(data.tickets)
    setPage(1)
  }
  const base = `/${nickname}/tickets?filter=AllTickets`
  const rows = pageOf(data.tickets, page - 1, ROWS)
  const days = localDays(data.trend)
  const slices = [
    { name: t('ins.open'), value: counts.open, color: COLOURS.open },
    { name: t('ins.closed'), value: counts.closed, color: COLOURS.closed },
    { name: t('ins.resolved'), value: counts.resolved, color: COLOURS.resolved },
  ]
  return (
    <Stack>
      <Group justify="space-between">
        <Title order={3}>{t('ins.ticketOverview')}</Title>
        <Badge variant="light">{dayMode ? t('ins.selectedDay', { date: dayLabel(data.date ?? '') }) : t('ins.periodSummary')}</Badge>
      </Group>
      <SimpleGrid cols={{ base: 2, md: 4 }}>
        <StatCard label={t('ins.totalTickets')} value={formatNumber(counts.total)} hint={t('ins.viewTickets')} to={base} />
        <StatCard label={t('ins.open')} value={formatNumber(counts.open)} hint={t('ins.viewTickets')} to={`${base}&system_status=0,1,2`} />
        <StatCard label={t('ins.closed')} value={formatNumber(counts.closed)} hint={t('ins.viewTickets')} to={`${base}&system_status=4`} />
        <StatCard label={t('ins.resolved')} value={formatNumber(counts.resolved)} hint={t('ins.viewTickets')} to={`${base}&system_status=3`} />
      </SimpleGrid>
      <SimpleGrid cols={{ base: 1, md: 2 }}>
        {dayMode ? (
          <Card withBorder data-testid="day-summary">
            <Title order={4}>{t('ins.daySummary')}</Title>
            <Text size="sm" c="dimmed">
              {t('ins.daySummaryLine')}
            </Text>
            <Text mt="sm" fw={600}>
              {t('ins.selectedDate')}: {dayLabel(data.date ?? '')}
            </Text>
            <Text size="sm">{t('ins.dayFocused')}</Text>
          </Card>
        ) : (
          <ChartCard
            title={t('ins.trend')}
            line={t('ins.trendLine')}
            rows={anyActivity(days, ['open', 'closed', 'pending']) ? days : []}
            empty={t('ins.noTrend')}
            columns={[
              {
                label: t('ins.day'),
                value: (d) => (
                  <button type="button" className="ins-day" onClick={() => onDay(d.iso_date)} aria-label={t('ins.focusDay', { date: d.date })}>
                    {d.date}
                  </button>
                ),
              },
              { label: t('ins.open'), value: (d) => d.open },
              { label: t('ins.closed'), value: (d) => d.closed },
              { label: t('ins.resolved'), value: (d) => d.pending },
            ]}
          >
            <BarChart
              h={180}
              data={days}
              dataKey="date"
              withLegend
              series={[
                { name: 'open', label: t('ins.open'), color: COLOURS.open },
                { name: 'closed', label: t('ins.closed'), color: COLOURS.closed },
                { name: 'pending', label: t('ins.resolved'), color: COLOURS.resolved },
              ]}
              barChartProps={{
                onClick: (state: { activeTooltipIndex?: number | string | null }) => {
                  const day = data.trend[Number(state?.activeTooltipIndex ?? -1)]
                  if (day) onDay(day.iso_date)
                },
                style: { cursor: 'pointer' },
              }}
            />
          </ChartCard>
        )}
        <ChartCard
          title={t('ins.distribution')}
          line={t('ins.distributionLine')}
          rows={counts.total ? slices : []}
          empty={t('ins.noTickets')}
          columns={[
            { label: t('ins.status'), value: (s) => s.name },
            { label: t('ins.count'), value: (s) => s.value },
          ]}
        >
          <DonutChart data={slices} withLabels chartLabel={t('ins.totalLabel', { count: counts.total })} mx="auto" />
        </ChartCard>
      </SimpleGrid>
      <Card withBorder>
        <Group justify="space-between" mb="xs">
          <div>
            <Title order={4}>{t('ins.recent')}</Title>
            <Text size="sm" c="dimmed">
              {dayMode ? t('ins.daySummaryLine') : t('ins.recentLine')}
            </Text>
          </div>
          {data.tickets.length ? <Badge variant="light">{t('ins.nTotal', { count: data.tickets.length })}</Badge> : null}
        </Group>
        {data.tickets.length === 0 ? (
          <Text c="dimmed">{t('ins.noTickets')}</Text>
        ) : (
          <>
            <Table highlightOnHover aria-label={t('ins.recent')}>
              <Table.Thead>
                <Table.Tr>
                  {['ticket', 'subject', 'status', 'priority', 'agent', 'created'].map((k) => (
                    <Table.Th key={k}>{t(`ins.col.${k}` as 'ins.col.ticket')}</Table.Th>
                  ))}
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {rows.map((r) => {
                  const status = r.status_name ?? r.status ?? ''
                  const open = () => r.id && navigate(`/${nickname}/tickets/${r.id}`)
                  return (
                    <Table.Tr key={r.id} tabIndex={0} style={{ cursor: 'pointer' }} onClick={open} onKeyDown={(e) => e.key === 'Enter' && open()}>
                      <Table.Td>{r.ticket_number || (r.id ? `#${r.id}` : '—')}</Table.Td>
                      <Table.Td>
                        <UserText>{r.title || r.subject || '—'}</UserText>
                        {r.requester_name || r.requester ? (
                          <Text size="xs" c="dimmed">
                            <UserText>{r.requester_name || r.requester}</UserText>
                          </Text>
                        ) : null}
                      </Table.Td>
                      <Table.Td>
                        <Badge color={statusColour(status)} variant="light">
                          {status ? <UserText>{status}</UserText> : '—'}
                        </Badge>
                      </Table.Td>
                      <Table.Td>{priorityKey(r.priority) ? t(priorityKey(r.priority) as 'recent.low') : String(r.priority ?? '—')}</Table.Td>
                      <Table.Td>
                        <UserText>{r.agent_name || r.assignee || '—'}</UserText>
                      </Table.Td>
                      <Table.Td>{r.created_at ? formatDateTime(new Date(r.created_at), { dateStyle: 'medium' }) : '—'}</Table.Td>
                    </Table.Tr>
                  )
                })}
              </Table.Tbody>
            </Table>
            {data.tickets.length > ROWS ? (
              <Pagination mt="sm" total={pageCount(data.tickets.length, ROWS)} value={page} onChange={setPage} withEdges />
            ) : null}
          </>
        )}
      </Card>
    </Stack>
  )
}
