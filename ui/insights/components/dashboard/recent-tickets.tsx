import { Alert, Button, Group, NativeSelect, Text, TextInput } from '@mantine/core'
import { IconRefresh, IconSearch } from '@tabler/icons-react'
import { useState } from 'react'
import { Link, useNavigate } from 'react-router'
import { Chip, DataTable, UserText, useT, type Column } from '../../../core'
import type { DashboardTicket } from '../../model/insights'
import {
  filterRecent,
  foundText,
  pageButtons,
  priorityKey,
  priorityTone,
  RECENT_PAGE_SIZE,
  shortDate,
  statusTone,
  type PriorityChoice,
  type RecentFilter,
  type StatusChoice,
} from '../../model/dashboard-rules'
import { DashboardCard } from './card'

const STATUS_CHOICES: [StatusChoice, string][] = [
  ['all', 'recent.allStatuses'],
  ['open', 'recent.open'],
  ['progress', 'recent.progress'],
  ['resolved', 'recent.resolved'],
  ['closed', 'recent.closed'],
]
const PRIORITY_CHOICES: [PriorityChoice, string][] = [
  ['all', 'recent.allPriorities'],
  ['low', 'recent.low'],
  ['medium', 'recent.medium'],
  ['high', 'recent.high'],
  ['urgent', 'recent.urgent'],
]
const TONE_COLOURS = { grey: 'gray', green: 'green', blue: 'blue', violet: 'violet', red: 'red', orange: 'orange', amber: 'yellow' } as const

function Pager({ page, pages, total, onPage }: { page: number; pages: number; total: number; onPage: (p: number) => void }) {
  const t = useT('insights')
  const first = (page - 1) * RECENT_PAGE_SIZE + 1
  const last = Math.min(total, page * RECENT_PAGE_SIZE)
  return (
    <Group component="nav" aria-label={t('recent.pages')} gap={4} mt="sm" justify="flex-end">
      <Text size="sm" me="sm">
        {t('recent.range', { first, last, total })}
      </Text>
      <Button size="compact-sm" variant="default" disabled={page === 1} onClick={() => onPage(page - 1)}>
        {t('recent.prev')}
      </Button>
      {pageButtons(page, pages).map((p, i) =>
        p === '…' ? (
          <Text key={`gap${i}`} size="sm">
            …
          </Text>
        ) : (
          <Button
            key={p}
            size="compact-sm"
            variant={p === page ? 'filled' : 'default'}
            aria-current={p === page ? 'page' : undefined}
            onClick={() => onPage(p)}
          >
            {p}
          </Button>
        ),
      )}
      <Button size="compact-sm" variant="default" disabled={page === pages} onClick={() => onPage(page + 1)}>
        {t('recent.next')}
      </Button>
    </Group>
  )
}

interface RecentProps {
  tickets: readonly DashboardTicket[]
  nickname: string
  onRefresh: () => void
  refreshing?: boolean
  /** A refresh that failed: the card says so and keeps the rows it has. */
  refreshError?: string | null
}

export function RecentTickets({ tickets, nickname, onRefresh, refreshing = false, refreshError = null }: RecentProps) {
  const t = useT('insights')
  const [filter, setFilter] = useState<RecentFilter>({ search: '', status: 'all', priority: 'all' })
  const [page, setPage] = useState(1)
  const navigate = useNavigate()
  const shown = filterRecent(tickets, filter)
  const pages = Math.max(1, Math.ceil(shown.length / RECENT_PAGE_SIZE))
  const current = Math.min(page, pages)
  const rows = shown.slice((current - 1) * RECENT_PAGE_SIZE, current * RECENT_PAGE_SIZE)
  const change = (patch: Partial<RecentFilter>) => {
    setFilter((f) => ({ ...f, ...patch }))
    setPage(1)
  }
  // The service sends the priority as an English word; known ones are shown in the user's language.
  const priorityLabel = (priority: string | null | undefined) => {
    const key = priorityKey(priority)
    return key ? t(key) : priority || '—'
  }
  const columns: Column<DashboardTicket>[] = [
    {
      key: 'ticket',
      header: t('recent.ticket'),
      width: '9.5rem',
      title: (row) => row.ticket_number,
      cell: (row) => (
        <div className="dash-two-line">
          <Text size="sm" fw={600} truncate>
            {row.ticket_number}
          </Text>
          <Text size="xs" c="dimmed" truncate>
            {shortDate(row.created_at)}
          </Text>
        </div>
      ),
    },
    {
      key: 'subject',
      header: t('recent.subject'),
      title: (row) => row.title || t('untitled'),
      cell: (row) => (
        <div className="dash-two-line">
          <Text size="sm" truncate>
            {row.title ? <UserText>{row.title}</UserText> : t('untitled')}
          </Text>
          {row.agent_name ? (
            <Text size="xs" c="dimmed" truncate>
              <UserText>{row.agent_name}</UserText>
            </Text>
          ) : null}
        </div>
      ),
    },
    {
      key: 'status',
      header: t('recent.status'),
      width: '8.5rem',
      cell: (row) => <Chip label={row.status_name || '—'} color={TONE_COLOURS[statusTone(row.status_name)]} />,
    },
    {
      key: 'priority',
      header: t('recent.priority'),
      width: '7rem',
      hideBelow: 'sm',
      cell: (row) => <Chip label={priorityLabel(row.priority)} color={TONE_COLOURS[priorityTone(row.priority)]} />,
    },
    { key: 'date', header: t('recent.date'), width: '8rem', hideBelow: 'md', cell: (row) => shortDate(row.created_at) },
  ]
  return (
    <DashboardCard
      id="recent-title"
      title={t('recent.title')}
      line={foundText(shown.length)}
      aside={
        <Group gap="xs" wrap="nowrap">
          <Button component={Link} to={`/${nickname}/tickets?filter=MyTickets`} variant="default" size="sm">
            {t('recent.viewAll')}
          </Button>
          <Button variant="default" size="sm" onClick={onRefresh} loading={refreshing} leftSection={<IconRefresh size={16} />}>
            {t('recent.refresh')}
          </Button>
        </Group>
      }
    >
      {refreshError ? (
        <Alert color="red" variant="light" role="alert" mb="sm" py="xs">
          {t('refreshFailed', { message: refreshError })}
        </Alert>
      ) : null}
      <Group gap="sm" mb="sm" grow preventGrowOverflow={false} wrap="wrap">
        <TextInput
          type="search"
          placeholder={t('recent.search')}
          aria-label={t('recent.searchLabel')}
          value={filter.search}
          leftSection={<IconSearch size={16} aria-hidden="true" />}
          onChange={(e) => change({ search: e.currentTarget.value })}
          miw={180}
        />
        <NativeSelect
          aria-label={t('recent.statusLabel')}
          value={filter.status}
          onChange={(e) => change({ status: e.currentTarget.value as StatusChoice })}
          data={STATUS_CHOICES.map(([value, label]) => ({ value, label: t(label) }))}
          miw={140}
        />
        <NativeSelect
          aria-label={t('recent.priorityLabel')}
          value={filter.priority}
          onChange={(e) => change({ priority: e.currentTarget.value as PriorityChoice })}
          data={PRIORITY_CHOICES.map(([value, label]) => ({ value, label: t(label) }))}
          miw={140}
        />
      </Group>
      <DataTable
        label={t('recent.table')}
        columns={columns}
        rows={rows}
        rowKey={(row) => row.id}
        onRowClick={(row) => void navigate(`/${nickname}/tickets/${row.id}`)}
        emptyText={t('recent.noMatch')}
      />
      {pages > 1 ? <Pager page={current} pages={pages} total={shown.length} onPage={setPage} /> : null}
    </DashboardCard>
  )
}
