import { Text } from '@mantine/core'
import { formatNumber, UserText, useT } from '../../../core'
import type { Dashboard, DashboardTicket } from '../../model/insights'
import { barHeight, statusSlices } from '../../model/dashboard-rules'
import { DashboardCard } from './card'

function NoData() {
  const t = useT('insights')
  return (
    <Text size="sm" c="dimmed">
      {t('noData')}
    </Text>
  )
}

export function MonthlyChart({ months }: { months: NonNullable<Dashboard['monthly_stats']> }) {
  const t = useT('insights')
  const counts = months.map((m) => m.count ?? 0)
  return (
    <DashboardCard id="monthly-title" title={t('monthly.title')} line={t('monthly.line')}>
      {months.length === 0 ? (
        <NoData />
      ) : (
        <ol className="dash-bars">
          {months.map((m) => (
            <li key={m.month}>
              <Text size="xs">{formatNumber(m.count ?? 0)}</Text>
              <div className="dash-bar-fill" data-testid="month-bar" style={{ height: `${barHeight(m.count ?? 0, counts)}px` }} />
              <Text size="xs" c="dimmed" className="dash-bar-label">
                <UserText>{m.month}</UserText>
              </Text>
            </li>
          ))}
        </ol>
      )}
    </DashboardCard>
  )
}

// A conic gradient draws the pie: each slice takes its share of the turn in order.
function pieBackground(slices: ReturnType<typeof statusSlices>, total: number): string {
  let at = 0
  const stops = slices.map((s) => {
    const from = at
    at += (s.count / total) * 360
    return `${s.colour} ${from}deg ${at}deg`
  })
  return `conic-gradient(${stops.join(', ')})`
}

export function StatusPie({ tickets }: { tickets: readonly DashboardTicket[] }) {
  const t = useT('insights')
  const slices = statusSlices(tickets)
  return (
    <DashboardCard id="status-title" title={t('status.title')} line={t('status.line')}>
      {tickets.length === 0 ? (
        <NoData />
      ) : (
        <div className="dash-pie-wrap">
          <div className="dash-pie" style={{ background: pieBackground(slices, tickets.length) }}>
            <span>{formatNumber(tickets.length)}</span>
          </div>
          <ul className="dash-legend">
            {slices.map((s) => (
              <li key={s.name} title={t('status.slice', { name: s.name, percent: s.percent })}>
                <span className="dash-swatch" style={{ background: s.colour }} />
                <UserText>{s.name}</UserText> {t('mine.percent', { value: formatNumber(s.percent) })}
              </li>
            ))}
          </ul>
        </div>
      )}
    </DashboardCard>
  )
}
