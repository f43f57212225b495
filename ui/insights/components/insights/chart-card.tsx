import { Card, Group, SegmentedControl, Table, Text, Title } from '@mantine/core'
import { useState, type ReactNode } from 'react'
import { Link } from 'react-router'
import { formatDateTime, useT } from '../../../core'

/** A day of the workspace's calendar ("2026-02-14") as the language writes it short. */
export const dayLabel = (iso: string) =>
  iso ? formatDateTime(new Date(`${iso}T00:00:00Z`), { month: 'short', day: 'numeric', timeZone: 'UTC' }) : '—'

/** A trend with each day's label in the interface's language; the service's own label is English. */
export function localDays<T extends { date: string; iso_date?: string }>(days: readonly T[]): T[] {
  return days.map((d) => (d.iso_date ? { ...d, date: dayLabel(d.iso_date) } : d))
}

export interface ChartColumn<T> {
  label: string
  value: (row: T) => ReactNode
}

/** A chart with its numbers a click away: every chart here also reads as a table. */
export function ChartCard<T>({
  title,
  line,
  rows,
  columns,
  empty,
  children,
  badge,
}: {
  title: string
  line: string
  rows: readonly T[]
  columns: ChartColumn<T>[]
  empty: string
  children: ReactNode
  badge?: ReactNode
}) {
  const t = useT('insights')
  const [view, setView] = useState<'chart' | 'table'>('chart')
  return (
    <Card withBorder>
      <Group justify="space-between" align="flex-start" mb="sm" wrap="nowrap">
        <div>
          <Title order={4}>{title}</Title>
          <Text size="sm" c="dimmed">
            {line}
          </Text>
        </div>
        <Group gap="xs" wrap="nowrap">
          {badge}
          {rows.length ? (
            <SegmentedControl
              size="xs"
              aria-label={t('ins.viewAs', { title })}
              value={view}
              onChange={(v) => setView(v as 'chart' | 'table')}
              data={[
                { value: 'chart', label: t('ins.chart') },
                { value: 'table', label: t('ins.table') },
              ]}
            />
          ) : null}
        </Group>
      </Group>
      {rows.length === 0 ? (
        <Text size="sm" c="dimmed">
          {empty}
        </Text>
      ) : view === 'chart' ? (
        <figure role="group" aria-label={title} style={{ margin: 0 }}>
          {children}
        </figure>
      ) : (
        <Table.ScrollContainer minWidth={320}>
          <Table striped aria-label={title}>
            <Table.Thead>
              <Table.Tr>
                {columns.map((c) => (
                  <Table.Th key={c.label}>{c.label}</Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((r, i) => (
                <Table.Tr key={i}>
                  {columns.map((c) => (
                    <Table.Td key={c.label}>{c.value(r)}</Table.Td>
                  ))}
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
    </Card>
  )
}

export function StatCard({ label, value, hint, to }: { label: string; value: ReactNode; hint?: ReactNode; to?: string }) {
  const body = (
    <>
      <Text size="sm" c="dimmed">
        {label}
      </Text>
      <Text fz={26} fw={700}>
        {value}
      </Text>
      {hint ? (
        <Text size="xs" c="dimmed">
          {hint}
        </Text>
      ) : null}
    </>
  )
  return to ? (
    <Card withBorder component={Link} to={to} data-stat={label}>
      {body}
    </Card>
  ) : (
    <Card withBorder data-stat={label}>
      {body}
    </Card>
  )
}
