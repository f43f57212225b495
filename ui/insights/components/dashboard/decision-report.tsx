import { Link } from 'react-router'
import type { DecisionReport } from '../../model/insights'
import { ageText, decisionLinks, overTargetText } from '../../model/dashboard-rules'

const NO_REASONS = 'No breached tickets to explain.'

function Counter({ label, value, to, line }: { label: string; value: number; to: string; line?: string }) {
  return (
    <Link className="dash-counter" to={to}>
      <span className="dash-figure">{value}</span>
      <span>{label}</span>
      {line ? <span className="dash-muted">{line}</span> : null}
    </Link>
  )
}

export function DecisionReportCard({ report, nickname }: { report: DecisionReport; nickname: string }) {
  const links = decisionLinks(nickname, report.scope)
  const tickets = `/${nickname}/tickets`
  const organization = report.scope === 'organization'
  return (
    <section className="dash-card" aria-labelledby="decision-title">
      <header className="dash-head">
        <h2 id="decision-title">Decision report</h2>
        <span className="dash-chip">{organization ? 'Whole organization' : 'Tickets you are on'}</span>
      </header>
      <div className="dash-row">
        <Counter label="Active" value={report.active ?? 0} to={links.base} />
        <Counter label="Open" value={report.open ?? 0} to={`${tickets}?filter=Open`} />
        <Counter label="Unassigned" value={report.unassigned ?? 0} to={`${tickets}?filter=New`} />
        <Counter
          label="SLA breached"
          value={report.sla_breached ?? 0}
          to={links.breached}
          line={`${report.response_breached ?? 0} response · ${report.resolution_breached ?? 0} resolution`}
        />
      </div>
      <p className="dash-row">
        <Link to={links.nearing}>{`${report.sla_nearing ?? 0} breaching within the hour`}</Link>
        {report.oldest_open ? (
          <Link to={`${tickets}/${report.oldest_open.id}`}>
            {`Oldest: ${report.oldest_open.ticket_number} · ${ageText(report.oldest_open.age_hours)}`}
          </Link>
        ) : null}
      </p>
      <div className="dash-columns">
        <div>
          <h3>Why the SLA slipped</h3>
          {report.reasons?.length ? (
            <ul className="dash-list">
              {report.reasons.map((r) => (
                <li key={r.key}>
                  <Link to={links.reason(r)}>
                    <strong>{r.count}</strong> {r.label} <span className="dash-muted">{r.hint}</span>
                  </Link>
                </li>
              ))}
            </ul>
          ) : (
            <p className="dash-muted">{NO_REASONS}</p>
          )}
          {organization && report.by_agent?.length ? (
            <>
              <h3>By agent</h3>
              <ul className="dash-list">
                {report.by_agent.map((a) => (
                  <li key={a.agent_id}>
                    {a.agent_name || 'Unnamed agent'} {a.breached > 0 ? `${a.breached} breached · ` : ''}
                    {`${a.active} active`}
                  </li>
                ))}
              </ul>
            </>
          ) : null}
        </div>
        <div>
          <h3>Read this first</h3>
          <ul className="dash-list">
            {(report.highlights ?? []).map((h) => (
              <li key={h}>{h}</li>
            ))}
          </ul>
          {report.worst?.length ? (
            <>
              <h3>Furthest over</h3>
              <ul className="dash-list">
                {report.worst.map((w) => (
                  <li key={w.id}>
                    <Link to={`${tickets}/${w.id}`}>
                      {w.ticket_number} {w.title || 'Untitled'} · {w.agent_name || 'Unassigned'} · {overTargetText(w.over_by_minutes)}
                    </Link>
                  </li>
                ))}
              </ul>
            </>
          ) : null}
        </div>
      </div>
    </section>
  )
}
