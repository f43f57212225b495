import { Alert, Badge, Button, Card, Group, Pagination, Select, SimpleGrid, Stack, Tabs, Text, TextInput, Title, UnstyledButton } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import { useMemo, useState } from 'react'
import { useNavigate, useParams, useSearchParams } from 'react-router'
import { formatDateTime, notificationCentre, saveFile, serviceData, serviceKey, UserText, useT } from '../../../core'
import { customFieldsApi } from '../../../directory'
import type { ReportTicket } from '../../model/insights'
import {
  exportName,
  fieldValue,
  filterTickets,
  filtersFromQuery,
  filtersToQuery,
  groupCounts,
  groupingField,
  fieldName,
  isBreached,
  isClosed,
  isUnassigned,
  minutesText,
  UNSPECIFIED,
  reportQuery,
  sheetOf,
  viewTickets,
  type GroupingField,
  type ReportFilters,
  type ReportView,
} from '../../model/report-rules'
import { StatCard } from '../insights/chart-card'
import { priorityKey } from '../../model/dashboard-rules'
import { useTicketReport } from './use-ticket-report'

const PER_PAGE = 20

export const cardDate = (iso: string) => formatDateTime(new Date(iso), { year: 'numeric', month: 'short', day: 'numeric' })

function useTicketFields(nickname: string) {
  return useQuery({
    queryKey: serviceKey(nickname, 'insights', 'ticketFields', {}),
    queryFn: async () =>
      (await serviceData<{ data: GroupingField[] }>(() => customFieldsApi.active(nickname, { entity_type: 'ticket' }), '')).data ?? [],
  })
}

function dayOffset(days: number): string {
  return new Date(Date.now() - days * 86_400_000).toISOString().slice(0, 10)
}

function presets(): { key: string; from: string; to: string }[] {
  const today = dayOffset(0)
  const now = new Date()
  const first = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 1))
  const lastMonthEnd = new Date(first.getTime() - 86_400_000)
  const lastMonthStart = new Date(Date.UTC(lastMonthEnd.getUTCFullYear(), lastMonthEnd.getUTCMonth(), 1))
  const iso = (d: Date) => d.toISOString().slice(0, 10)
  return [
    { key: 'allTime', from: '', to: '' },
    { key: 'today', from: today, to: today },
    { key: 'd7', from: dayOffset(7), to: today },
    { key: 'd30', from: dayOffset(30), to: today },
    { key: 'd90', from: dayOffset(90), to: today },
    { key: 'thisMonth', from: iso(first), to: today },
    { key: 'lastMonth', from: iso(lastMonthStart), to: iso(lastMonthEnd) },
  ]
}

function GroupChart({
  title,
  field,
  counts,
  chosen,
  onChoose,
}: {
  title: string
  field: string
  counts: { value: string; count: number }[]
  chosen: string
  onChoose: (v: string) => void
}) {
  const t = useT('insights')
  const max = Math.max(1, ...counts.map((c) => c.count))
  return (
    <Card withBorder>
      <Group justify="space-between">
        <Title order={4}>{title}</Title>
        {chosen ? (
          <Button size="xs" variant="subtle" onClick={() => onChoose(chosen)}>
            {t('rep.clearFilter')}
          </Button>
        ) : null}
      </Group>
      <Text size="sm" c="dimmed" mb="xs">
        {t('rep.using', { field })}
      </Text>
      {counts.length === 0 ? (
        <Text c="dimmed">{t('rep.noValues')}</Text>
      ) : (
        <Stack gap={6} role="list" aria-label={title}>
          {counts.map((c) => (
            <div key={c.value} role="listitem">
              <UnstyledButton
                onClick={() => onChoose(c.value)}
                opacity={chosen && chosen !== c.value ? 0.4 : 1}
                aria-pressed={chosen === c.value}
                w="100%"
              >
                <Group gap="xs" wrap="nowrap">
                  <Text size="sm" w={140} truncate>
                    <FieldValue value={c.value} />
                  </Text>
                  <div style={{ flex: 1, background: 'var(--mantine-color-default-border)', borderRadius: 4 }}>
                    <div
                      style={{ width: `${(c.count / max) * 100}%`, height: 10, borderRadius: 4, background: 'var(--mantine-primary-color-filled)' }}
                    />
                  </div>
                  <Text size="sm" fw={600}>
                    {c.count}
                  </Text>
                </Group>
              </UnstyledButton>
            </div>
          ))}
        </Stack>
      )}
    </Card>
  )
}

type Translate = ReturnType<typeof useT>

const priorityText = (t: Translate, p: number | string | null | undefined) => {
  const key = priorityKey(p)
  return key ? t(key as 'recent.low') : String(p ?? '—')
}

/** A custom field's value as typed, or the wording for none. */
function FieldValue({ value }: { value: string }) {
  const t = useT('insights')
  return value === UNSPECIFIED ? <>{t('rep.unspecified')}</> : <UserText>{value}</UserText>
}

function TicketCard({ ticket, type, product, onOpen }: { ticket: ReportTicket; type: string; product: string; onOpen: () => void }) {
  const t = useT('insights')
  const breached = isBreached(ticket)
  const unassigned = isUnassigned(ticket)
  const sla = (label: string, status: string | undefined, elapsed: number | null, target: number | null) =>
    status ? (
      <Text size="xs">
        {label}: {status.toLowerCase() === 'breached' ? t('rep.breached') : t('rep.ok')} · {minutesText(elapsed)} / {minutesText(target)}
        {elapsed !== null && target !== null && elapsed > target ? ` (+${minutesText(elapsed - target)})` : ''}
      </Text>
    ) : null
  return (
    <Card
      withBorder
      tabIndex={0}
      role="button"
      data-ticket={ticket.id}
      style={{ cursor: 'pointer', borderColor: breached ? 'var(--mantine-color-red-6)' : unassigned ? 'var(--mantine-color-orange-6)' : undefined }}
      onClick={onOpen}
      onKeyDown={(e) => (e.key === 'Enter' || e.key === ' ') && onOpen()}
    >
      <Group justify="space-between" wrap="nowrap">
        <Text fw={600}>
          <UserText>{ticket.title || t('rep.untitled')}</UserText>
        </Text>
        <Badge variant="light">{ticket.ticket_number || '—'}</Badge>
      </Group>
      <Group gap={4} mt={4}>
        {breached ? <Badge color="red">{t('rep.slaBreached')}</Badge> : null}
        {unassigned ? <Badge color="orange">{t('rep.unassigned')}</Badge> : null}
        {!isClosed(ticket) ? <Badge color="yellow">{t('rep.pending')}</Badge> : null}
        <Badge color="gray">{priorityText(t, ticket.priority)}</Badge>
        <Badge color="blue" variant="outline">
          {ticket.ticket_status_name ? <UserText>{ticket.ticket_status_name}</UserText> : t('rep.unknownStatus')}
        </Badge>
      </Group>
      <Text size="sm" mt={4}>
        <UserText>{ticket.contact_name || ticket.customer_name || t('rep.noContact')}</UserText>
      </Text>
      <Text size="xs" c="dimmed">
        {t('rep.agent')}: {ticket.assigned_agent_name ? <UserText>{ticket.assigned_agent_name}</UserText> : t('rep.unassigned')} · {t('rep.type')}:{' '}
        <FieldValue value={type} /> · {t('rep.product')}: <FieldValue value={product} /> · {t('rep.created')}:{' '}
        {ticket.created_at ? cardDate(ticket.created_at) : '—'} · {t('rep.state')}: {isClosed(ticket) ? t('rep.closed') : t('rep.pending')}
      </Text>
      {breached ? (
        <>
          {sla(t('rep.response'), ticket.sla_response_status, ticket.sla_response_elapsed_minutes, ticket.sla_response_target_minutes)}
          {sla(t('rep.resolution'), ticket.sla_resolution_status, ticket.sla_resolution_elapsed_minutes, ticket.sla_resolution_target_minutes)}
        </>
      ) : null}
    </Card>
  )
}

export function TicketReportPage() {
  const { nickname = '' } = useParams()
  const t = useT('insights')
  const navigate = useNavigate()
  const [params, setParams] = useSearchParams()
  const filters = useMemo(() => filtersFromQuery(params), [params])
  const [page, setPage] = useState(1)
  const [exporting, setExporting] = useState(false)
  const set = (patch: Partial<ReportFilters>, keepPage = false) => {
    setParams(filtersToQuery({ ...filters, ...patch }), { replace: true })
    if (!keepPage) setPage(1)
  }
  const query = useMemo(() => reportQuery(filters), [filters])
  const report = useTicketReport(nickname, query, t('rep.loadFailed'))
  const fields = useTicketFields(nickname).data ?? []
  const typeField = groupingField(fields, filters.typeField, 'type')
  const productField = groupingField(fields, filters.productField, 'product')
  const all = useMemo(() => report.data ?? [], [report.data])
  const filtered = useMemo(() => filterTickets(all, filters, typeField, productField), [all, filters, typeField, productField])
  const shown = useMemo(() => viewTickets(all, filtered, filters.tab), [all, filtered, filters.tab])
  const breachedView = viewTickets(all, filtered, 'sla_breached')
  const unassignedView = viewTickets(all, filtered, 'unassigned')
  const pages = Math.max(1, Math.ceil(shown.length / PER_PAGE))
  const visible = shown.slice((page - 1) * PER_PAGE, page * PER_PAGE)
  const valueOf = (x: ReportTicket, kind: 'type' | 'product') => fieldValue(x, kind === 'type' ? typeField : productField, kind)

  const exportView = async () => {
    if (shown.length === 0) return
    setExporting(true)
    try {
      const { workbookBlob } = await import('../../model/export-workbook')
      const blob = await workbookBlob(sheetOf(shown, filters.tab, cardDate))
      const saved = await saveFile(exportName(filters.tab, nickname), blob)
      notificationCentre.shortToast(t('rep.exported', { name: saved.name }), 'success')
    } catch (err) {
      notificationCentre.toast(t('rep.exportFailed'), (err as Error).message, 'error')
    } finally {
      setExporting(false)
    }
  }

  const open = (ticket: ReportTicket) => {
    sessionStorage.setItem('ticket_report_page', String(page))
    const q = new URLSearchParams({
      title: ticket.title ?? '',
      number: ticket.ticket_number ?? '',
      status: ticket.ticket_status_name || 'Open',
      from: `/${nickname}/reports/ticket?${params.toString()}`,
    })
    navigate(`/${nickname}/tickets/${ticket.id}?${q.toString()}`)
  }

  const exportLabel: Record<ReportView, string> = {
    all: t('rep.exportAll'),
    sla_breached: t('rep.exportBreached'),
    unassigned: t('rep.exportUnassigned'),
  }
  const loading = report.isFetching
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between" align="flex-start">
        <div>
          <Badge variant="light">{t('rep.badge')}</Badge>
          <Title order={2}>{t('rep.title')}</Title>
          <Text c="dimmed">{t('rep.subtitle')}</Text>
        </div>
        <Group>
          <Button variant="default" onClick={() => set({ ...filtersFromQuery(new URLSearchParams()) })}>
            {t('rep.reset')}
          </Button>
          <Button onClick={() => void exportView()} disabled={loading || shown.length === 0} loading={exporting}>
            {exportLabel[filters.tab]}
          </Button>
          <Button variant="default" onClick={() => void report.refetch()} disabled={loading}>
            {loading ? t('rep.refreshing') : t('rep.refresh')}
          </Button>
        </Group>
      </Group>
      <TextInput
        aria-label={t('rep.search')}
        placeholder={t('rep.search')}
        value={filters.ticketSearch}
        onChange={(e) => set({ ticketSearch: e.currentTarget.value })}
      />
      <Card withBorder>
        <Title order={4}>{t('rep.filters')}</Title>
        <Text size="sm" c="dimmed" mb="sm">
          {t('rep.filtersLine')}
        </Text>
        <SimpleGrid cols={{ base: 1, md: 3 }}>
          <Select
            label={t('rep.agent')}
            value={filters.agent === 'all' || filters.agent === 'unassigned' ? filters.agent : filters.agent}
            data={[
              { value: 'all', label: t('rep.allAgents') },
              { value: 'unassigned', label: t('rep.unassigned') },
              ...(filters.agent !== 'all' && filters.agent !== 'unassigned' ? [{ value: filters.agent, label: t('rep.selectedAgent') }] : []),
            ]}
            disabled={loading}
            onChange={(v) => set({ agent: v ?? 'all', ...(v === 'unassigned' ? { tab: 'unassigned' as const } : {}) })}
          />
          <Select
            label={t('rep.status')}
            value={filters.status}
            data={(['all', 'open', 'pending', 'closed', 'sla_breached'] as const).map((v) => ({ value: v, label: t(`rep.st.${v}`) }))}
            disabled={loading}
            onChange={(v) =>
              set({ status: (v ?? 'all') as ReportFilters['status'], ...(v === 'sla_breached' ? { tab: 'sla_breached' as const } : {}) })
            }
          />
          <Select
            label={t('rep.priority')}
            value={filters.priority}
            data={[
              { value: 'all', label: t('rep.allPriorities') },
              ...['0', '1', '2', '3'].map((p) => ({ value: p, label: priorityText(t, Number(p)) })),
            ]}
            disabled={loading}
            onChange={(v) => set({ priority: v ?? 'all' })}
          />
        </SimpleGrid>
        <Group mt="sm" gap="xs" align="flex-end">
          {presets().map((p) => (
            <Button
              key={p.key}
              size="xs"
              variant={filters.from === p.from && filters.to === p.to ? 'filled' : 'default'}
              disabled={loading}
              onClick={() => set({ from: p.from, to: p.to })}
            >
              {t(`rep.preset.${p.key}` as 'rep.preset.today')}
            </Button>
          ))}
          <TextInput
            type="date"
            aria-label={t('rep.fromDate')}
            value={filters.from}
            disabled={loading}
            onChange={(e) => set({ from: e.currentTarget.value })}
          />
          <Text size="sm">{t('rep.toWord')}</Text>
          <TextInput
            type="date"
            aria-label={t('rep.toDate')}
            value={filters.to}
            disabled={loading}
            onChange={(e) => set({ to: e.currentTarget.value })}
          />
        </Group>
      </Card>
      <Card withBorder>
        <Title order={4}>{t('rep.grouping')}</Title>
        <Text size="sm" c="dimmed" mb="sm">
          {t('rep.groupingLine')}
        </Text>
        <SimpleGrid cols={{ base: 1, md: 2 }}>
          {(['type', 'product'] as const).map((kind) => {
            const detected = kind === 'type' ? typeField : productField
            const key = kind === 'type' ? 'typeField' : 'productField'
            return (
              <Select
                key={kind}
                label={t(kind === 'type' ? 'rep.typeField' : 'rep.productField')}
                value={filters[key]}
                data={[
                  { value: 'auto', label: `${t('rep.auto')}${filters[key] === 'auto' && detected ? ` (${fieldName(detected)})` : ''}` },
                  ...fields.map((f) => ({ value: f.id, label: fieldName(f) })),
                ]}
                onChange={(v) => set({ [key]: v ?? 'auto', [kind === 'type' ? 'typeFilter' : 'productFilter']: '' })}
              />
            )
          })}
        </SimpleGrid>
      </Card>
      <SimpleGrid cols={{ base: 2, md: 5 }}>
        <StatCard
          label={t('rep.total')}
          value={filtered.length}
          hint={filters.from || filters.to ? `${filters.from || t('rep.start')} → ${filters.to || t('rep.today')}` : t('rep.allDates')}
        />
        <StatCard label={t('rep.attended')} value={filtered.filter((x) => !isUnassigned(x)).length} hint={t('rep.attendedLine')} />
        <StatCard label={t('rep.closed')} value={filtered.filter(isClosed).length} hint={t('rep.closedLine')} />
        <StatCard label={t('rep.pending')} value={filtered.filter((x) => !isClosed(x)).length} hint={t('rep.pendingLine')} />
        <UnstyledButton onClick={() => set({ tab: filters.tab === 'sla_breached' ? 'all' : 'sla_breached' })}>
          <StatCard
            label={t('rep.slaBreached')}
            value={breachedView.length}
            hint={filters.tab === 'sla_breached' ? t('rep.showingBreached') : t('rep.clickToFilter')}
          />
        </UnstyledButton>
      </SimpleGrid>
      {unassignedView.length > 0 && filters.agent !== 'unassigned' ? (
        <UnstyledButton onClick={() => set({ tab: filters.tab === 'unassigned' ? 'all' : 'unassigned' })}>
          <Alert color="orange" title={t('rep.needAttention', { count: unassignedView.length })}>
            {t('rep.needAttentionLine')} <Badge>{filters.tab === 'unassigned' ? t('rep.viewingNow') : t('rep.clickToView')}</Badge>
          </Alert>
        </UnstyledButton>
      ) : null}
      {report.isError ? <Alert color="red">{(report.error as Error).message || t('rep.loadFailed')}</Alert> : null}
      <SimpleGrid cols={{ base: 1, md: 2 }}>
        <GroupChart
          title={t('rep.byType')}
          field={typeField ? fieldName(typeField) : t('rep.autoField')}
          counts={groupCounts(all, filters, typeField, 'type')}
          chosen={filters.typeFilter}
          onChoose={(v) => set({ typeFilter: filters.typeFilter === v ? '' : v, tab: 'all' })}
        />
        <GroupChart
          title={t('rep.byProduct')}
          field={productField ? fieldName(productField) : t('rep.autoField')}
          counts={groupCounts(all, filters, productField, 'product')}
          chosen={filters.productFilter}
          onChoose={(v) => set({ productFilter: filters.productFilter === v ? '' : v, tab: 'all' })}
        />
      </SimpleGrid>
      <Card withBorder>
        <Group justify="space-between">
          <Title order={4}>{t('rep.tickets')}</Title>
          <Group gap={4}>
            {loading ? <Badge color="gray">{t('rep.loadingMore')}</Badge> : null}
            <Badge color="red">{t('rep.nSla', { count: breachedView.length })}</Badge>
            <Badge color="orange">{t('rep.nUnassigned', { count: unassignedView.length })}</Badge>
            <Badge>{t('rep.nTotal', { count: shown.length })}</Badge>
          </Group>
        </Group>
        <Tabs value={filters.tab} onChange={(v) => set({ tab: (v ?? 'all') as ReportView })} mt="xs">
          <Tabs.List>
            <Tabs.Tab value="all">{t('rep.tabAll', { count: filtered.length })}</Tabs.Tab>
            <Tabs.Tab value="sla_breached">{t('rep.tabBreached', { count: breachedView.length })}</Tabs.Tab>
            <Tabs.Tab value="unassigned">{t('rep.tabUnassigned', { count: unassignedView.length })}</Tabs.Tab>
          </Tabs.List>
        </Tabs>
        <Stack mt="sm" gap="xs">
          {report.isPending ? (
            <Text>{t('rep.loading')}</Text>
          ) : visible.length === 0 ? (
            <Text c="dimmed">
              {filters.ticketSearch
                ? t('rep.noneForSearch', { q: filters.ticketSearch })
                : filters.tab === 'sla_breached'
                  ? t('rep.noneBreached')
                  : filters.tab === 'unassigned'
                    ? t('rep.noneUnassigned')
                    : t('rep.none')}
            </Text>
          ) : (
            visible.map((x) => <TicketCard key={x.id} ticket={x} type={valueOf(x, 'type')} product={valueOf(x, 'product')} onOpen={() => open(x)} />)
          )}
        </Stack>
        {pages > 1 ? (
          <Group mt="sm" justify="space-between">
            <Text size="sm">
              {t('rep.showing', { first: (page - 1) * PER_PAGE + 1, last: Math.min(page * PER_PAGE, shown.length), count: shown.length })}
            </Text>
            <Pagination total={pages} value={page} onChange={setPage} withEdges />
          </Group>
        ) : null}
      </Card>
    </Stack>
  )
}
