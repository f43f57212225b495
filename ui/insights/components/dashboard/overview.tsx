import { Link } from 'react-router'
import type { Dashboard } from '../../model/insights'
import { averageResponseText } from '../../model/dashboard-rules'

function Tile({ label, value, to }: { label: string; value: number | undefined; to: string }) {
  return (
    <Link className="dash-tile" to={to}>
      <span>{label}</span>
      <span className="dash-figure">{value ?? 0}</span>
    </Link>
  )
}

export function OrganizationOverview({ data, nickname }: { data: Dashboard; nickname: string }) {
  const t = `/${nickname}/tickets`
  const s = data.stats ?? {}
  return (
    <section className="dash-card" aria-labelledby="overview-title">
      <h2 id="overview-title">Organization Overview</h2>
      <div className="dash-tiles">
        <Tile label="Total" value={s.total} to={`${t}?filter=Recently`} />
        <Tile label="Open" value={s.open} to={`${t}?filter=Open`} />
        <Tile label="Pending" value={s.pending} to={`${t}?filter=Pending`} />
        <Tile label="Closed" value={s.closed} to={`${t}?filter=Closed`} />
        <Tile label="Agents" value={s.agents} to={`/${nickname}/agents`} />
        <Tile label="Contacts" value={s.contacts} to={`/${nickname}/contacts`} />
        <Tile label="Customers" value={s.customers} to={`/${nickname}/organizations`} />
      </div>
    </section>
  )
}

function Figures({ rows }: { rows: [string, string | number][] }) {
  return (
    <dl className="dash-figures">
      {rows.map(([label, value]) => (
        <div key={label}>
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  )
}

export function MyDashboard({ data }: { data: Dashboard }) {
  const rate = Math.round(data.my_performance?.completion_rate ?? 0)
  return (
    <section aria-labelledby="mine-title">
      <h2 id="mine-title">My Dashboard</h2>
      <div className="dash-columns three">
        <article className="dash-card">
          <h3>My Work</h3>
          <p className="dash-muted">Tickets assigned to you</p>
          <Figures
            rows={[
              ['Assigned to me', data.my_work?.assigned_to_me ?? 0],
              ['Unread', data.my_work?.unread ?? 0],
              ['My total tickets', data.summary?.my_tickets ?? 0],
              ['Created today', data.summary?.today_created ?? 0],
            ]}
          />
        </article>
        <article className="dash-card">
          <h3>Urgent / Need Attention</h3>
          <p className="dash-muted">Org-wide tickets needing action</p>
          <Figures
            rows={[
              ['High priority', data.need_attention?.high_priority ?? 0],
              ['SLA nearing', data.need_attention?.sla_nearing_breach ?? 0],
              ['Unread tickets', data.summary?.unread_tickets ?? 0],
            ]}
          />
        </article>
        <article className="dash-card">
          <h3>My Performance</h3>
          <p className="dash-muted">Your output today</p>
          <Figures
            rows={[
              ['Resolved', data.my_performance?.resolved_today ?? 0],
              ['Avg resp.', averageResponseText(data.my_performance?.avg_response_minutes)],
              ['Rate', `${rate}%`],
            ]}
          />
          <p>
            Completion progress <span>{`${rate}%`}</span>
          </p>
          <div className="dash-bar" role="presentation">
            <div style={{ width: `${Math.min(rate, 100)}%` }} />
          </div>
          <p className="dash-muted">Response time estimated from first move to In Progress.</p>
        </article>
      </div>
    </section>
  )
}
