import {
  Alert,
  Badge,
  Button,
  Card,
  Group,
  Pagination,
  Progress,
  Select,
  SimpleGrid,
  Stack,
  Table,
  Tabs,
  Text,
  TextInput,
  Title,
} from '@mantine/core'
import { keepPreviousData, useQuery } from '@tanstack/react-query'
import { useState } from 'react'
import { useParams } from 'react-router'
import { formatDateTime, serviceData, serviceKey, UserText, useT, Verbatim } from '../../../core'
import { insightsApi } from '../../api'
import type { InsightsRange, ParticipantReport } from '../../model/insights'
import { lastReadText, participantRows, statusText, type ParticipantStatus } from '../../model/participant-report'
import { StatCard } from '../insights/chart-card'

const LIMIT = 20

export function ParticipantReportPage() {
  const { nickname = '' } = useParams()
  const t = useT('insights')
  const [range, setRange] = useState<InsightsRange>('30d')
  const [type, setType] = useState<'all' | '0' | '2'>('all')
  const [status, setStatus] = useState<ParticipantStatus>('all')
  const [who, setWho] = useState('')
  const [page, setPage] = useState(1)
  const report = useQuery({
    queryKey: serviceKey(nickname, 'insights', 'participantReport', { range, type, page }),
    queryFn: async () =>
      (
        await serviceData<{ data: ParticipantReport }>(
          () => insightsApi.participantsFull(nickname, { from: '', to: '', range, type: type === 'all' ? '' : type, search: '', page, limit: LIMIT }),
          t('pr.failed'),
        )
      ).data,
    placeholderData: keepPreviousData,
  })
  const data = report.data
  const rows = data ? participantRows(data.ticket_rows, who, status) : []
  const people = (data?.user_history ?? []).filter((p) => {
    const q = who.trim().toLowerCase()
    return !q || `${p.user_name} ${p.user_email}`.toLowerCase().includes(q)
  })
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <div>
          <Title order={2}>{t('pr.title')}</Title>
          <Text c="dimmed">{t('pr.subtitle')}</Text>
        </div>
        <Button variant="default" onClick={() => void report.refetch()} disabled={report.isFetching}>
          {report.isFetching ? t('ag.loading') : t('rep.refresh')}
        </Button>
      </Group>
      {data ? (
        <SimpleGrid cols={{ base: 2, md: 4 }}>
          <StatCard label={t('pr.total')} value={data.total} />
          <StatCard label={t('pr.active')} value={data.active} />
          <StatCard label={t('ins.agents')} value={data.agent_count} />
          <StatCard label={t('ins.requesters')} value={data.requester_count} />
        </SimpleGrid>
      ) : null}
      <Card withBorder>
        <Group align="flex-end">
          <TextInput
            label={t('pr.participant')}
            placeholder={t('pr.searchPlaceholder')}
            value={who}
            onChange={(e) => setWho(e.currentTarget.value)}
          />
          <Select
            label={t('pr.type')}
            value={type}
            data={[
              { value: 'all', label: t('pr.allTypes') },
              { value: '2', label: t('ins.agents') },
              { value: '0', label: t('ins.requesters') },
            ]}
            onChange={(v) => (setType((v ?? 'all') as 'all' | '0' | '2'), setPage(1))}
          />
          <Select
            label={t('rep.status')}
            value={status}
            data={(['all', 'open', 'pending', 'closed'] as const).map((s) => ({ value: s, label: t(`rep.st.${s}`) }))}
            onChange={(v) => setStatus((v ?? 'all') as ParticipantStatus)}
          />
          {(['7d', '30d', '90d'] as const).map((r) => (
            <Button key={r} variant={range === r ? 'filled' : 'default'} onClick={() => (setRange(r), setPage(1))}>
              {t(`ins.range.${r}`)}
            </Button>
          ))}
        </Group>
      </Card>
      {report.isError ? <Alert color="red">{(report.error as Error).message}</Alert> : null}
      <Tabs defaultValue="tickets">
        <Tabs.List>
          <Tabs.Tab value="tickets">{t('pr.ticketWise')}</Tabs.Tab>
          <Tabs.Tab value="people">{t('pr.perParticipant')}</Tabs.Tab>
          <Tabs.Tab value="breakdown">{t('pr.breakdown')}</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="tickets" pt="sm">
          {rows.length === 0 ? (
            <Text c="dimmed">{t('pr.noRows')}</Text>
          ) : (
            <Table aria-label={t('pr.ticketWise')}>
              <Table.Thead>
                <Table.Tr>
                  {['ticket', 'status', 'participant', 'email', 'type', 'joined', 'lastRead'].map((k) => (
                    <Table.Th key={k}>{t(`pr.col.${k}` as 'pr.col.ticket')}</Table.Th>
                  ))}
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {rows.map((r, i) => (
                  <Table.Tr key={`${r.ticket_number}/${r.user_id}/${i}`}>
                    <Table.Td>
                      {r.ticket_number} <UserText>{r.ticket_title}</UserText>
                    </Table.Td>
                    <Table.Td>{r.ticket_status ? <UserText>{r.ticket_status}</UserText> : statusText(r)}</Table.Td>
                    <Table.Td>
                      <UserText>{r.user_name || (r.type === 0 ? t('pr.requester') : t('ins.unknown'))}</UserText>
                    </Table.Td>
                    <Table.Td>{r.user_email ? <Verbatim>{r.user_email}</Verbatim> : '—'}</Table.Td>
                    <Table.Td>{r.type === 2 ? t('pr.agentType') : t('pr.requester')}</Table.Td>
                    <Table.Td>
                      {r.joined_at
                        ? formatDateTime(new Date(r.joined_at), {
                            day: '2-digit',
                            month: 'short',
                            year: 'numeric',
                            hour: '2-digit',
                            minute: '2-digit',
                          })
                        : '—'}
                    </Table.Td>
                    <Table.Td>{lastReadText(r.last_read_at)}</Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
          )}
          {data && data.total_pages > 1 ? (
            <Group mt="sm" justify="space-between">
              <Text size="sm">
                {t('pr.showing', { first: (page - 1) * LIMIT + 1, last: Math.min(page * LIMIT, data.ticket_total), total: data.ticket_total })}
              </Text>
              <Pagination total={data.total_pages} value={page} onChange={setPage} />
            </Group>
          ) : null}
        </Tabs.Panel>
        <Tabs.Panel value="people" pt="sm">
          {people.length === 0 ? (
            <Text c="dimmed">{t('pr.noPeople')}</Text>
          ) : (
            <Table aria-label={t('pr.perParticipant')}>
              <Table.Thead>
                <Table.Tr>
                  {['participant', 'email', 'type', 'open', 'pending', 'closed', 'total'].map((k) => (
                    <Table.Th key={k}>{t(`pr.col.${k}` as 'pr.col.ticket')}</Table.Th>
                  ))}
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {people
                  .filter((p) => status === 'all' || (status === 'open' ? p.open_count : status === 'pending' ? p.pending_count : p.closed_count) > 0)
                  .map((p) => (
                    <Table.Tr key={p.user_id}>
                      <Table.Td>
                        <UserText>{p.user_name || t('ins.unknown')}</UserText>
                      </Table.Td>
                      <Table.Td>{p.user_email ? <Verbatim>{p.user_email}</Verbatim> : '—'}</Table.Td>
                      <Table.Td>
                        <Badge variant="light">{p.type === 2 ? t('pr.agentType') : t('pr.requester')}</Badge>
                      </Table.Td>
                      <Table.Td>{p.open_count || '—'}</Table.Td>
                      <Table.Td>{p.pending_count || '—'}</Table.Td>
                      <Table.Td>{p.closed_count || '—'}</Table.Td>
                      <Table.Td>{p.ticket_count}</Table.Td>
                    </Table.Tr>
                  ))}
              </Table.Tbody>
            </Table>
          )}
        </Tabs.Panel>
        <Tabs.Panel value="breakdown" pt="sm">
          {(data?.breakdown ?? []).length === 0 ? (
            <Text c="dimmed">{t('pr.noBreakdown')}</Text>
          ) : (
            <Table aria-label={t('pr.breakdown')}>
              <Table.Tbody>
                {(data?.breakdown ?? []).map((b) => {
                  const pct = b.total_count ? Math.round((b.agent_count / b.total_count) * 100) : 0
                  return (
                    <Table.Tr key={b.ticket_number}>
                      <Table.Td>
                        {b.ticket_number} <UserText>{b.ticket_title}</UserText>
                      </Table.Td>
                      <Table.Td>{b.agent_count}</Table.Td>
                      <Table.Td>{b.requester_count}</Table.Td>
                      <Table.Td>{b.total_count}</Table.Td>
                      <Table.Td>
                        <Group gap={4} wrap="nowrap">
                          <Progress w={80} value={pct} aria-label={t('pr.agentPct', { pct })} />
                          <Text size="sm">{t('pr.agentPct', { pct })}</Text>
                        </Group>
                      </Table.Td>
                    </Table.Tr>
                  )
                })}
              </Table.Tbody>
            </Table>
          )}
        </Tabs.Panel>
      </Tabs>
    </Stack>
  )
}
