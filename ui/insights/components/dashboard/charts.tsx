import type { Dashboard, DashboardTicket } from '../../model/insights'
import { barHeight, statusSlices } from '../../model/dashboard-rules'

const NO_DATA = 'No data'

export function MonthlyChart({ months }: { months: NonNullable<Dashboard['monthly_stats']> }) {
  const counts = months.map((m) => m.count ?? 0)
  return (
    <section className="dash-card" aria-labelledby="monthly-title">
      <h2 id="monthly-title">Monthly Tickets</h2>
      <p className="dash-muted">Last 6 months</p>
      {months.length === 0 ? (
        <p className="dash-muted">{NO_DATA}</p>
      ) : (
        <ol className="dash-bars">
          {months.map((m) => (
            <li key={m.month}>
              <span>{m.count ?? 0}</span>
              <div className="dash-bar-fill" data-testid="month-bar" style={{ height: `${barHeight(m.count ?? 0, counts)}px` }} />
              <span className="dash-muted">{m.month}</span>
            </li>
          ))}
        </ol>
      )}
    </section>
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
  const slices = statusSlices(tickets)
  return (
    <section className="dash-card" aria-labelledby="status-title">
      <h2 id="status-title">By Status</h2>
      <p className="dash-muted">Recent tickets distribution</p>
      {tickets.length === 0 ? (
        <p className="dash-muted">{NO_DATA}</p>
      ) : (
        <div className="dash-pie-wrap">
          <div className="dash-pie" style={{ background: pieBackground(slices, tickets.length) }}>
            <span>{tickets.length}</span>
          </div>
          <ul className="dash-legend">
            {slices.map((s) => (
              <li key={s.name} title={`${s.name}: ${s.percent}%`}>
                <span className="dash-swatch" style={{ background: s.colour }} />
                {s.name} {`${s.percent}%`}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  )
}
