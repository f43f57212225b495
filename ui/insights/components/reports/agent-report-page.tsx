import { Alert, Badge, Button, Card, Group, Progress, Select, SimpleGrid, Stack, Table, Text, TextInput, Title } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import { useMemo, useState } from 'react'
import { useNavigate, useParams } from 'react-router'
import { notificationCentre, saveFile, serviceData, serviceKey, UserText, useT } from '../../../core'
import { insightsApi } from '../../api'
import {
  agentCsv,
  agentPriority,
  agingBuckets,
  breachedTicket,
  csvName,
  durationText,
  reportDate,
  reportStatus,
  resolutionTiming,
  responseTiming,
  statusColumns,
  summarize,
  type AgentSummary,
} from '../../model/agent-report'
import type { AgentInsight, ReportTicket } from '../../model/insights'
import { StatCard } from '../insights/chart-card'
import { loadReport } from './use-ticket-report'

const GROUP = 5
const ROWS = 25

interface Dates {
  from: string
  to: string
}

function dayQuery(agentId: string, d: Dates): Record<string, string> {
  const q: Record<string, string> = { filter_type: 'all', assigned_agent_id: agentId }
  if (d.from) q['created_after'] = `${d.from}T00:00:00Z`
  if (d.to) q['created_before'] = `${d.to}T23:59:59Z`
  return q
}

/** Every agent's tickets, five agents at a time; an agent whose load fails counts as having none. */
async function loadTeam(nickname: string, agents: AgentInsight[], d: Dates, fallback: string): Promise<Record<string, ReportTicket[]>> {
  const out: Record<string, ReportTicket[]> = {}
  for (let i = 0; i < agents.length; i += GROUP) {
    const group = agents.slice(i, i + GROUP)
    const loads = await Promise.allSettled(group.map((a) => loadReport(nickname, dayQuery(a.agent_id, d), fallback)))
    loads.forEach((r, j) => {
      const agent = group[j]
      if (agent) out[agent.agent_id] = r.status === 'fulfilled' ? r.value : []
    })
  }
  return out
}

function AgentView({ agent, summary, onBack }: { agent: AgentInsight; summary: AgentSummary; onBack: () => void }) {
  const t = useT('insights')
  const { nickname = '' } = useParams()
  const navigate = useNavigate()
  const [status, setStatus] = useState<string | null>(null)
  const [search, setSearch] = useState('')
  const [page, setPage] = useState(1)
  const names = Object.keys(summary.statusCounts).sort((a, b) => a.localeCompare(b))
  const rows = summary.tickets.filter((x) => {
    const name = reportStatus(x)
    if (status === 'pending' && name.toLowerCase().includes('closed')) return false
    if (status && status !== 'pending' && name !== status) return false
    const q = search.trim().toLowerCase()
    return !q || [x.ticket_number, x.title, x.contact_name, x.customer_name].some((s) => (s ?? '').toLowerCase().includes(q))
  })
  const pages = Math.max(1, Math.ceil(rows.length / ROWS))
  const resolution = resolutionTiming(summary.tickets)
  const response = responseTiming(summary.tickets)
  const aging = agingBuckets(summary.tickets)
  const exportCsv = async () => {
    try {
      const saved = await saveFile(csvName(agent.name), new Blob([agentCsv(rows)], { type: 'text/csv' }))
      notificationCentre.shortToast(t('rep.exported', { name: saved.name }), 'success')
    } catch (err) {
      notificationCentre.toast(t('rep.exportFailed'), (err as Error).message, 'error')
    }
  }
  return (
    <Stack>
      <Group justify="space-between">
        <Title order={2}>
          <UserText>{agent.name}</UserText>
        </Title>
        <Button variant="default" onClick={onBack}>
          {t('ag.back')}
        </Button>
      </Group>
      <Group gap={4}>
        {summary.assigned && summary.resolved / summary.assigned >= 0.8 ? <Badge color="green">{t('ag.highPerformer')}</Badge> : null}
        {summary.slaBreached ? <Badge color="red">{t('ag.slaRisk')}</Badge> : null}
        {summary.workloadLevel === 'high' || summary.workloadLevel === 'overloaded' ? <Badge color="orange">{t('ag.overloaded')}</Badge> : null}
        {summary.resolved >= 20 ? <Badge>{t('ag.topResolver')}</Badge> : null}
        <Badge variant="outline">{t(`ag.workload.${summary.workloadLevel}`)}</Badge>
      </Group>
      <SimpleGrid cols={{ base: 2, md: 4 }}>
        <StatCard label={t('ag.totalAssigned')} value={summary.assigned} hint={t('ag.allTickets')} />
        <StatCard label={t('ag.pending')} value={summary.pending} hint={t('ag.notClosed')} />
        <StatCard label={t('ag.breached')} value={summary.slaBreached} hint={t('ag.needsAttention')} />
        <StatCard label={t('ag.rate')} value={`${summary.resolutionRate}%`} />
      </SimpleGrid>
      <SimpleGrid cols={{ base: 1, md: 3 }}>
        <Card withBorder>
          <Title order={4}>{t('ag.resolutionPerf')}</Title>
          <Text size="sm">
            {t('ag.avg')}: {durationText(resolution?.average)} · {t('ag.fastest')}: {durationText(resolution?.fastest)} · {t('ag.slowest')}:{' '}
            {durationText(resolution?.slowest)}
          </Text>
        </Card>
        <Card withBorder>
          <Title order={4}>{t('ag.responsePerf')}</Title>
          <Text size="sm">
            {t('ag.avg')}: {durationText(response?.average)} · {t('ag.fastest')}: {durationText(response?.fastest)} · {t('ag.measured')}:{' '}
            {response?.count ?? 0}
          </Text>
        </Card>
        <Card withBorder>
          <Title order={4}>{t('ag.aging')}</Title>
          <Text size="sm">
            0-1: {aging[0]} · 2-3: {aging[1]} · 4-7: {aging[2]} · 7+: {aging[3]}
          </Text>
        </Card>
      </SimpleGrid>
      <Card withBorder>
        <Group justify="space-between" mb="xs">
          <Title order={4}>{t('ag.details')}</Title>
          <Text size="sm">{t('ag.shown', { count: rows.length })}</Text>
        </Group>
        <Group mb="sm">
          <TextInput
            aria-label={t('ag.searchTickets')}
            placeholder={t('ag.searchTickets')}
            value={search}
            onChange={(e) => (setSearch(e.currentTarget.value), setPage(1))}
          />
          <Select
            aria-label={t('rep.status')}
            value={status ?? 'all'}
            data={[
              { value: 'all', label: t('rep.st.all') },
              { value: 'pending', label: t('ag.pendingNotClosed') },
              ...names.map((n) => ({ value: n, label: n })),
            ]}
            onChange={(v) => (setStatus(v === 'all' ? null : v), setPage(1))}
          />
          <Button onClick={() => void exportCsv()} disabled={rows.length === 0}>
            {t('ag.exportCsv')}
          </Button>
        </Group>
        {rows.length === 0 ? (
          <Text c="dimmed">{t('ag.noTickets')}</Text>
        ) : (
          <Table.ScrollContainer minWidth={720}>
            <Table highlightOnHover aria-label={t('ag.details')}>
              <Table.Thead>
                <Table.Tr>
                  {['number', 'title', 'customer', 'priority', 'status', 'sla', 'created', 'last', 'resolved'].map((k) => (
                    <Table.Th key={k}>{t(`ag.col.${k}` as 'ag.col.number')}</Table.Th>
                  ))}
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {rows.slice((page - 1) * ROWS, page * ROWS).map((x) => (
                  <Table.Tr
                    key={x.id}
                    style={{ cursor: 'pointer' }}
                    tabIndex={0}
                    onClick={() => navigate(`/${nickname}/tickets/${x.id}`)}
                    onKeyDown={(e) => e.key === 'Enter' && navigate(`/${nickname}/tickets/${x.id}`)}
                  >
                    <Table.Td>#{x.ticket_number}</Table.Td>
                    <Table.Td>
                      <UserText>{x.title || x.subject || '—'}</UserText>
                    </Table.Td>
                    <Table.Td>
                      <UserText>{x.contact_name || x.customer_name || '—'}</UserText>
                    </Table.Td>
                    <Table.Td>{agentPriority(x.priority)}</Table.Td>
                    <Table.Td>{reportStatus(x)}</Table.Td>
                    <Table.Td>{breachedTicket(x) ? t('rep.breached') : x.sla_status || x.sla_response_status || '—'}</Table.Td>
                    <Table.Td>{reportDate(x.created_at)}</Table.Td>
                    <Table.Td>{reportDate(x.last_message_at)}</Table.Td>
                    <Table.Td>{reportDate(x.resolved_at)}</Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
          </Table.ScrollContainer>
        )}
        {pages > 1 ? (
          <Group mt="sm">
            <Button size="xs" variant="default" disabled={page === 1} onClick={() => setPage(page - 1)}>
              {t('ag.prev')}
            </Button>
            <Text size="sm">{t('ag.pageOf', { page, pages })}</Text>
            <Button size="xs" variant="default" disabled={page === pages} onClick={() => setPage(page + 1)}>
              {t('ag.next')}
            </Button>
          </Group>
        ) : null}
      </Card>
    </Stack>
  )
}

export function AgentReportPage() {
  const { nickname = '' } = useParams()
  const t = useT('insights')
  const [dates, setDates] = useState<Dates>({ from: '', to: '' })
  const [chosen, setChosen] = useState<string | null>(null)
  const [search, setSearch] = useState('')
  const agents = useQuery({
    queryKey: serviceKey(nickname, 'insights', 'reportAgents', {}),
    queryFn: async () =>
      (
        await serviceData<{ data: { agents: AgentInsight[] } }>(
          () => insightsApi.agents(nickname, { range: '30d', from: '', to: '', team_id: '' }),
          '',
        )
      ).data.agents ?? [],
  })
  const team = useQuery({
    queryKey: serviceKey(nickname, 'insights', 'agentReport', { ...dates, agents: (agents.data ?? []).map((a) => a.agent_id) }),
    queryFn: () => loadTeam(nickname, agents.data ?? [], dates, t('ag.loadFailed')),
    enabled: agents.isSuccess,
  })
  const summaries = useMemo(() => Object.fromEntries(Object.entries(team.data ?? {}).map(([id, list]) => [id, summarize(list)])), [team.data])
  const list = (agents.data ?? []).filter((a) => a.name.toLowerCase().includes(search.trim().toLowerCase()))
  const columns = statusColumns(Object.values(summaries), [])
  const all = Object.values(summaries)
  const sum = (k: 'assigned' | 'active' | 'pending' | 'resolved' | 'closed' | 'slaBreached') => all.reduce((n, s) => n + s[k], 0)
  const agent = (agents.data ?? []).find((a) => a.agent_id === chosen)
  const summary = chosen ? summaries[chosen] : undefined
  if (agent && summary) {
    return (
      <Stack p="md">
        <AgentView agent={agent} summary={summary} onBack={() => setChosen(null)} />
      </Stack>
    )
  }
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between" align="flex-end">
        <div>
          <Title order={2}>{t('ag.title')}</Title>
          <Text c="dimmed">{t('ag.subtitle')}</Text>
        </div>
        <Group align="flex-end">
          <TextInput
            type="date"
            aria-label={t('rep.fromDate')}
            value={dates.from}
            onChange={(e) => setDates({ ...dates, from: e.currentTarget.value })}
          />
          <Text size="sm">{t('rep.toWord')}</Text>
          <TextInput type="date" aria-label={t('rep.toDate')} value={dates.to} onChange={(e) => setDates({ ...dates, to: e.currentTarget.value })} />
          <Button variant="default" onClick={() => void team.refetch()} disabled={team.isFetching}>
            {team.isFetching ? t('ag.loading') : t('rep.refresh')}
          </Button>
        </Group>
      </Group>
      {team.isError ? <Alert color="red">{t('ag.loadFailed')}</Alert> : null}
      <SimpleGrid cols={{ base: 2, md: 6 }}>
        <StatCard label={t('ag.totalAgents')} value={agents.data?.length ?? 0} />
        <StatCard label={t('ag.totalAssigned')} value={sum('assigned')} />
        <StatCard label={t('ag.active')} value={sum('active')} />
        <StatCard label={t('ag.pending')} value={sum('pending')} />
        <StatCard label={t('ag.resolved')} value={sum('resolved')} />
        <StatCard label={t('ag.closed')} value={sum('closed')} />
      </SimpleGrid>
      <TextInput
        aria-label={t('ag.searchAgents')}
        placeholder={t('ag.searchAgents')}
        value={search}
        onChange={(e) => setSearch(e.currentTarget.value)}
      />
      <Card withBorder>
        {list.length === 0 ? (
          <Text c="dimmed">{t('ag.noAgents')}</Text>
        ) : (
          <Table.ScrollContainer minWidth={720}>
            <Table highlightOnHover aria-label={t('ag.title')}>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('ag.col.agent')}</Table.Th>
                  <Table.Th>{t('ag.col.assigned')}</Table.Th>
                  <Table.Th>{t('ag.col.pending')}</Table.Th>
                  {columns.map((c) => (
                    <Table.Th key={c}>
                      <UserText>{c}</UserText>
                    </Table.Th>
                  ))}
                  <Table.Th>{t('ag.col.slaBreach')}</Table.Th>
                  <Table.Th>{t('ag.col.rate')}</Table.Th>
                  <Table.Th>{t('ag.col.action')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {list.map((a) => {
                  const s = summaries[a.agent_id]
                  return (
                    <Table.Tr key={a.agent_id} data-agent={a.agent_id}>
                      <Table.Td>
                        <UserText>{a.name}</UserText>
                      </Table.Td>
                      <Table.Td>{s?.assigned ?? '…'}</Table.Td>
                      <Table.Td>{s?.pending || '—'}</Table.Td>
                      {columns.map((c) => (
                        <Table.Td key={c}>{s?.statusCounts[c] || '—'}</Table.Td>
                      ))}
                      <Table.Td c={s?.slaBreached ? 'red' : undefined}>{s?.slaBreached || '—'}</Table.Td>
                      <Table.Td>
                        <Group gap={4} wrap="nowrap">
                          <Progress
                            w={60}
                            aria-label={`${t('ag.rate')}: ${a.name}`}
                            value={s?.resolutionRate ?? 0}
                            color={(s?.resolutionRate ?? 0) >= 70 ? 'green' : (s?.resolutionRate ?? 0) >= 40 ? 'orange' : 'red'}
                          />
                          <Text size="sm">{s?.resolutionRate ?? 0}%</Text>
                        </Group>
                      </Table.Td>
                      <Table.Td>
                        <Button size="xs" variant="subtle" disabled={!s} onClick={() => setChosen(a.agent_id)}>
                          {t('ag.view')}
                        </Button>
                      </Table.Td>
                    </Table.Tr>
                  )
                })}
              </Table.Tbody>
            </Table>
          </Table.ScrollContainer>
        )}
      </Card>
    </Stack>
  )
}
