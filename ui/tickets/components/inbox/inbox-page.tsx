import {
  ActionIcon,
  Alert,
  Box,
  Button,
  CloseButton,
  Group,
  Indicator,
  Menu,
  NavLink,
  Progress,
  ScrollArea,
  Skeleton,
  Stack,
  Tabs,
  Text,
  TextInput,
  Title,
  VisuallyHidden,
} from '@mantine/core'
import { IconAdjustments, IconPlus, IconSearch } from '@tabler/icons-react'
import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query'
import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { useNavigate, useParams, useSearchParams } from 'react-router'
import { allows, formatNumber, usePermissions, useT } from '../../../core'
import { countsKey, fetchCounts, fetchInboxPage, inboxKey, type InboxArgs } from '../../api/queries'
import { ticketsApi } from '../../api'
import { publishTicketHub, subscribeTicketHub, useFallbackPoll } from '../../hub'
import { DEFAULT_FILTER, readAddress, writeAddress } from '../../model/inbox-address'
import {
  advancedAfterFilterChange,
  advancedFromAddress,
  buildExtraParams,
  hasAdvanced,
  NO_ADVANCED,
  type AdvancedFilters,
} from '../../model/inbox-page'
import { arrangementFor, countSuffix, displayedStatus, isOrganizationWide, readCounts, visibleFilters } from '../../model/inbox-rules'
import { inboxKey as keyAction, moveCursor } from '../../model/keys'
import { followUp } from '../../model/live-patch'
import type { InboxTicket } from '../../model/normalize'
import type { FilterTypeKey, TicketCounts } from '../../model/ticket'
import { TicketDetail, ticketClosed } from '../detail/ticket-detail'
import { KeyHelp } from '../key-help'
import { useAgentDirectory, useSlaPolicies, useStatuses, useTicketFields } from '../references'
import { useWindowKeys } from '../use-window-keys'
import { useWindowWidth } from '../use-window-width'
import { AdvancedDialog } from './advanced-dialog'
import { TicketCard } from './ticket-card'

const SEARCH_DEBOUNCE_MS = 350

interface Tab {
  id: string
  number: string
  title: string
  status: string
}

export function InboxPage() {
  const { nickname = '' } = useParams()
  const t = useT('tickets')
  const navigate = useNavigate()
  const client = useQueryClient()
  const [params, setParams] = useSearchParams()
  const address = useMemo(() => readAddress(params), [params])
  const arrangement = arrangementFor(useWindowWidth())
  const poll = useFallbackPoll()

  const [chosenFilter, setFilter] = useState<FilterTypeKey>(address.filter ?? DEFAULT_FILTER)
  const [page, setPage] = useState(address.page)
  const [advanced, setAdvanced] = useState<AdvancedFilters>(() => advancedFromAddress(address, NO_ADVANCED))
  const [advancedOpen, setAdvancedOpen] = useState(address.openAdvanced)
  const [text, setText] = useState('')
  const [typedSearch, setSearch] = useState('')
  const [tabs, setTabs] = useState<Tab[]>([])
  const [activeTab, setActiveTab] = useState<string | null>(null)
  const [maximized, setMaximized] = useState(false)
  const [cursor, setCursor] = useState(-1)
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set())
  const [helpOpen, setHelpOpen] = useState(false)
  const [now, setNow] = useState(() => Date.now())
  const searchBox = useRef<HTMLInputElement>(null)
  const [written, setWritten] = useState<string | null>(null)

  // The address changed from outside (a link, back or forward): it decides again.
  const [seenAddress, setSeenAddress] = useState(() => params.toString())
  if (params.toString() !== seenAddress) {
    setSeenAddress(params.toString())
    if (params.toString() !== written) {
      if (address.filter) setFilter(address.filter)
      setPage(address.page)
      setAdvanced((a) => advancedFromAddress(address, a))
      if (address.openAdvanced) setAdvancedOpen(true)
    }
  }

  const writeBack = useCallback(
    (next: { filter: FilterTypeKey; page: number; statusIds: readonly string[] }, filterChanged = false) => {
      const p = writeAddress(params, next, filterChanged)
      setWritten(p.toString())
      setParams(p, { replace: !filterChanged })
    },
    [params, setParams],
  )

  const permissions = usePermissions(nickname)
  const organizationWide = permissions.kind === 'ready' && (permissions.set.isOwner || allows(permissions.set, 'insights', 'read'))
  const filters = visibleFilters(organizationWide)
  // Without the right to see the organization's lists, naming one shows the user's own.
  const filter: FilterTypeKey = permissions.kind === 'ready' && !organizationWide && isOrganizationWide(chosenFilter) ? 'MyTickets' : chosenFilter

  const statuses = useStatuses(nickname, 100)
  const policies = useSlaPolicies(nickname)
  const fields = useTicketFields(nickname)
  const agents = useAgentDirectory(nickname)
  const fieldTypes = useMemo(() => Object.fromEntries(fields.map((f) => [f.id, String(f.field_type)])), [fields])
  const extra = useMemo(() => buildExtraParams(advanced, fieldTypes), [advanced, fieldTypes])

  const search = text.trim() === '' ? '' : typedSearch
  const args: InboxArgs = { filter, page, extra, search }
  const list = useQuery({
    queryKey: inboxKey(nickname, args),
    queryFn: () => fetchInboxPage(nickname, args, client),
    placeholderData: keepPreviousData,
    refetchInterval: poll,
    // The window shown again: whatever changed while it was hidden shows at once.
    refetchOnWindowFocus: 'always',
    enabled: nickname !== '',
  })
  const counts = readCounts(
    useQuery({ queryKey: countsKey(nickname), queryFn: () => fetchCounts(nickname), enabled: nickname !== '' }).data as TicketCounts | undefined,
  )
  const rows = list.data?.items ?? []
  const total = list.data?.total ?? 0
  const pages = list.data?.totalPages ?? 1

  // Typing waits 350 ms; clearing the box shows the filter's list at once.
  useEffect(() => {
    if (text.trim() === '') return
    const timer = setTimeout(() => {
      setPage(1)
      setSearch(text)
    }, SEARCH_DEBOUNCE_MS)
    return () => clearTimeout(timer)
  }, [text])

  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 30_000)
    return () => clearInterval(timer)
  }, [])

  // A new ticket or message while on a later page brings the list back to page 1.
  useEffect(
    () =>
      subscribeTicketHub((m) => {
        if (followUp(m.type, m.data, page) !== 'first-page') return
        setPage(1)
        writeBack({ filter, page: 1, statusIds: advanced.statusIds })
      }),
    [page, filter, advanced.statusIds, writeBack],
  )

  // With an empty list on the tablet no tab stays open.
  const tabsShown = arrangement === 'tablet' && list.isSuccess && rows.length === 0 ? [] : tabs

  const changeFilter = (next: FilterTypeKey) => {
    setFilter(next)
    setPage(1)
    setCursor(-1)
    setAdvanced((a) => advancedAfterFilterChange(a))
    writeBack({ filter: next, page: 1, statusIds: advanced.statusIds }, true)
  }

  const goPage = (next: number) => {
    if (next < 1 || next > pages || next === page) return
    setPage(next)
    setCursor(-1)
    writeBack({ filter, page: next, statusIds: advanced.statusIds })
  }

  const applyAdvanced = (next: AdvancedFilters) => {
    setAdvanced(next)
    setPage(1)
    setAdvancedOpen(false)
    writeBack({ filter, page: 1, statusIds: next.statusIds })
  }

  const markRead = (ticket: InboxTicket) => {
    if (ticket.unread_count <= 0) return
    client.setQueryData(countsKey(nickname), (old: TicketCounts | undefined) =>
      old ? { ...old, unread: Math.max(0, (old.unread ?? 0) - ticket.unread_count) } : old,
    )
    void ticketsApi.markAsRead(nickname, { ticket_id: ticket.id }).catch(() => undefined)
    publishTicketHub({ type: 'MARK_AS_READ', data: { ticket_id: ticket.id, is_own_message: false } })
  }

  const open = (ticket: InboxTicket) => {
    if (arrangement === 'phone') {
      const from = encodeURIComponent(`${window.location.pathname}${window.location.search}`)
      void navigate(`/${nickname}/tickets/${ticket.id}?from=${from}`)
      return
    }
    if (arrangement === 'desktop') markRead(ticket)
    setTabs((list) =>
      list.some((x) => x.id === ticket.id)
        ? list
        : [...list, { id: ticket.id, number: ticket.ticket_number, title: ticket.title, status: ticket.ticket_status_name }],
    )
    setActiveTab(ticket.id)
  }

  const closeTab = (id: string) => {
    ticketClosed(nickname, id)
    setTabs((list) => {
      const at = list.findIndex((x) => x.id === id)
      const rest = list.filter((x) => x.id !== id)
      if (activeTab === id) setActiveTab(rest[Math.max(0, at - 1)]?.id ?? rest[0]?.id ?? null)
      return rest
    })
  }

  // Keyboard-first: j/k or arrows move, Enter opens, x selects, / searches, ? lists the keys.
  useWindowKeys((e) => {
    // The open ticket took the key (its panel listens first).
    if (e.defaultPrevented || helpOpen || advancedOpen) return
    const action = keyAction(e)
    if (!action) return
    if (action === 'down' || action === 'up') {
      setCursor((c) => moveCursor(c, rows.length, action))
    } else if (action === 'open') {
      const row = rows[cursor]
      if (!row) return
      open(row)
    } else if (action === 'select') {
      const row = rows[cursor]
      if (!row) return
      setSelected((s) => {
        const next = new Set(s)
        if (next.has(row.id)) next.delete(row.id)
        else next.add(row.id)
        return next
      })
    } else if (action === 'search') {
      searchBox.current?.focus()
    } else {
      setHelpOpen(true)
    }
    e.preventDefault()
  })

  useEffect(() => {
    document.querySelector(`.inbox-list [data-cursor="true"]`)?.scrollIntoView?.({ block: 'nearest' })
  }, [cursor])

  const advancedOn = hasAdvanced(extra)
  const label = (key: FilterTypeKey) => t(`filter.${key}`)
  const showPanel = arrangement !== 'phone' && activeTab !== null && tabsShown.length > 0
  const listWidth = !showPanel ? undefined : arrangement === 'desktop' ? 640 : 340

  const optionsMenu = (
    // The menu's state belongs on the button itself, so the dot wraps the whole menu.
    <Indicator disabled={!advancedOn} size={8}>
      <Menu position="bottom-end" withinPortal>
        <Menu.Target>
          <ActionIcon variant="default" size="lg" aria-label={t('inbox.options')}>
            <IconAdjustments size={18} />
          </ActionIcon>
        </Menu.Target>
        <Menu.Dropdown>
          {arrangement === 'desktop' ? (
            <>
              <Menu.Label>
                {t('inbox.filterMenu')} · {label(filter)}
              </Menu.Label>
              {filters.map((f) => (
                <Menu.Item key={f} onClick={() => changeFilter(f)} aria-checked={f === filter} role="menuitemradio">
                  {label(f) + countSuffix(counts[f])}
                </Menu.Item>
              ))}
              <Menu.Divider />
            </>
          ) : null}
          <Menu.Item onClick={() => setAdvancedOpen(true)} rightSection={advancedOn ? <Text size="xs">{t('inbox.on')}</Text> : null}>
            {t('inbox.advanced')}
          </Menu.Item>
        </Menu.Dropdown>
      </Menu>
    </Indicator>
  )

  const chips = (
    <ScrollArea type="never">
      <Group gap={6} wrap="nowrap" role="tablist" aria-label={t('inbox.filterMenu')}>
        {filters.map((f) => (
          <Button
            key={f}
            size="compact-sm"
            radius="xl"
            role="tab"
            aria-selected={f === filter}
            variant={f === filter ? 'filled' : 'default'}
            onClick={() => changeFilter(f)}
          >
            {label(f) + (counts[f] > 0 ? ` ${formatNumber(counts[f])}` : '')}
          </Button>
        ))}
      </Group>
    </ScrollArea>
  )

  const emptyState =
    arrangement === 'desktop' ? (
      <Stack align="center" p="xl" gap="xs" data-testid="inbox-empty">
        <Title order={4}>{filter === 'Unread' ? t('empty.caughtUp') : t('empty.notFound')}</Title>
        <Text c="dimmed">{t(`empty.${filter}`)}</Text>
        {filter === 'Recently' ? (
          <Button leftSection={<IconPlus size={16} />} onClick={() => void navigate(`/${nickname}/tickets/create`)}>
            {t('inbox.createFirst')}
          </Button>
        ) : null}
      </Stack>
    ) : (
      <Text c="dimmed" ta="center" p="xl" data-testid="inbox-empty">
        {arrangement === 'phone' ? t('empty.phone') : t('empty.tablet')}
      </Text>
    )

  const cards = (
    <Box pos="relative" style={{ opacity: list.isPlaceholderData ? 0.6 : 1 }}>
      {list.isFetching && list.data ? <Progress size="xs" value={100} animated pos="absolute" top={0} left={0} right={0} /> : null}
      {list.isPending ? (
        <Stack gap="xs" aria-busy="true">
          {Array.from({ length: arrangement === 'tablet' ? 4 : 5 }, (_, i) => (
            <Skeleton key={i} height={84} radius="sm" />
          ))}
        </Stack>
      ) : list.isError && !list.data ? (
        <Alert color="red" title={t('inbox.loadFailed')}>
          <Button size="xs" variant="light" onClick={() => void list.refetch()}>
            {t('inbox.retry')}
          </Button>
        </Alert>
      ) : rows.length === 0 ? (
        emptyState
      ) : (
        <Stack
          component="ul"
          gap="xs"
          className="inbox-list"
          role="listbox"
          aria-label={t('inbox.list')}
          p={0}
          m={0}
          style={{ listStyle: 'none' }}
          onClick={(e) => {
            // One handler for every card, so a card need not re-render when the list does.
            const id = (e.target as HTMLElement).closest('[data-ticket-id]')?.getAttribute('data-ticket-id')
            const at = rows.findIndex((r) => r.id === id)
            const row = rows[at]
            if (!row) return
            setCursor(at)
            open(row)
          }}
        >
          {rows.map((row, i) => (
            <TicketCard
              key={row.id}
              ticket={row}
              status={displayedStatus(row, filter, advanced.statusIds, statuses)}
              arrangement={arrangement}
              active={row.id === activeTab}
              cursor={i === cursor}
              selected={selected.has(row.id)}
              now={now}
            />
          ))}
        </Stack>
      )}
    </Box>
  )

  const totalText = list.data?.capped ? t('inbox.totalCapped', { count: formatNumber(total) }) : t('inbox.total', { count: total })
  const pager =
    arrangement === 'desktop' || pages > 1 ? (
      <Group justify="space-between" mt="sm" data-testid="inbox-pager">
        {arrangement === 'desktop' ? <Text size="sm">{totalText}</Text> : <span />}
        <Group gap="xs">
          <Text size="sm">{t('inbox.pageOf', { page, pages })}</Text>
          <Button size="compact-sm" variant="default" disabled={page <= 1} onClick={() => goPage(page - 1)}>
            {t('inbox.prev')}
          </Button>
          <Button size="compact-sm" variant="default" disabled={page >= pages} onClick={() => goPage(page + 1)}>
            {t('inbox.next')}
          </Button>
        </Group>
      </Group>
    ) : null

  return (
    <Stack gap="sm" className="inbox" data-arrangement={arrangement} data-filter={filter} data-page={page} h="100%">
      {/* Narrow arrangements give the room to the list; the heading stays for screen readers. */}
      {arrangement !== 'desktop' ? (
        <VisuallyHidden>
          <h1>{t('inbox.heading')}</h1>
        </VisuallyHidden>
      ) : null}
      {arrangement === 'desktop' ? (
        <Group justify="space-between" align="flex-start">
          <div>
            <Title order={1} size="h2">
              {t('inbox.heading')}
            </Title>
            <Text c="dimmed" size="sm">
              {t('inbox.subtitle')}
            </Text>
          </div>
          <Group>
            <TextInput
              ref={searchBox}
              type="search"
              aria-label={t('inbox.search')}
              placeholder={t('inbox.search')}
              leftSection={<IconSearch size={16} />}
              value={text}
              onChange={(e) => setText(e.currentTarget.value)}
              onKeyDown={(e) => e.key === 'Escape' && e.currentTarget.blur()}
            />
            <Button leftSection={<IconPlus size={16} />} onClick={() => void navigate(`/${nickname}/tickets/create`)}>
              {t('inbox.newTicket')}
            </Button>
            {optionsMenu}
          </Group>
        </Group>
      ) : (
        <Group wrap="nowrap" gap="xs">
          <Box style={{ flex: 1, minWidth: 0 }}>{chips}</Box>
          {arrangement === 'tablet' ? (
            <ActionIcon size="lg" radius="xl" aria-label={t('inbox.newTicket')} onClick={() => void navigate(`/${nickname}/tickets/create`)}>
              <IconPlus size={18} />
            </ActionIcon>
          ) : null}
          {optionsMenu}
        </Group>
      )}
      {selected.size > 0 ? <Text size="sm">{t('inbox.selected', { count: selected.size })}</Text> : null}
      <Group align="flex-start" wrap="nowrap" gap="md" style={{ flex: 1, minHeight: 0 }}>
        {arrangement === 'desktop' && !showPanel ? (
          <Stack gap={2} w={220} style={{ flexShrink: 0 }} component="nav" aria-label={t('inbox.filterMenu')}>
            {filters.map((f) => (
              <NavLink
                key={f}
                label={label(f)}
                active={f === filter}
                aria-current={f === filter ? 'page' : undefined}
                rightSection={counts[f] > 0 ? <Text size="xs">{formatNumber(counts[f])}</Text> : null}
                onClick={() => changeFilter(f)}
              />
            ))}
          </Stack>
        ) : null}
        {!(maximized && showPanel) ? (
          <Stack gap="xs" style={{ width: listWidth, flex: listWidth ? undefined : 1, flexShrink: 0, minWidth: 0 }}>
            {cards}
            {pager}
          </Stack>
        ) : null}
        {showPanel ? (
          <Stack gap="xs" style={{ flex: 1, minWidth: 0 }}>
            <Tabs value={activeTab} onChange={setActiveTab}>
              <Tabs.List>
                {tabsShown.map((tab) => (
                  <Tabs.Tab
                    key={tab.id}
                    value={tab.id}
                    onAuxClick={(e) => e.button === 1 && closeTab(tab.id)}
                    rightSection={
                      <CloseButton
                        size="xs"
                        component="span"
                        aria-label={t('inbox.closeTab')}
                        onClick={(e) => {
                          e.stopPropagation()
                          closeTab(tab.id)
                        }}
                      />
                    }
                  >
                    {arrangement === 'desktop' ? `${tab.number} ${tab.title}` : tab.number}
                  </Tabs.Tab>
                ))}
              </Tabs.List>
            </Tabs>
            {activeTab ? (
              <TicketDetail
                key={activeTab}
                ticketId={activeTab}
                embedded
                isMaximized={maximized}
                onToggleMaximize={arrangement === 'tablet' ? () => setMaximized((m) => !m) : undefined}
                onClose={() => closeTab(activeTab)}
              />
            ) : null}
          </Stack>
        ) : null}
      </Group>
      <AdvancedDialog
        opened={advancedOpen}
        value={advanced}
        statuses={statuses}
        policies={policies}
        agents={agents}
        fields={fields}
        onClose={() => setAdvancedOpen(false)}
        onApply={applyAdvanced}
        onClear={() => applyAdvanced(NO_ADVANCED)}
      />
      <KeyHelp opened={helpOpen} onClose={() => setHelpOpen(false)} />
    </Stack>
  )
}
