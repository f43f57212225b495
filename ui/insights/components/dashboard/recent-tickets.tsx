import { useState } from 'react'
import { Link, useNavigate } from 'react-router'
import type { DashboardTicket } from '../../model/insights'
import {
  filterRecent,
  foundText,
  pageButtons,
  priorityTone,
  RECENT_PAGE_SIZE,
  shortDate,
  statusTone,
  type PriorityChoice,
  type RecentFilter,
  type StatusChoice,
} from '../../model/dashboard-rules'

const NO_MATCH = 'No tickets match the current filters.'
const STATUS_CHOICES: [StatusChoice, string][] = [
  ['all', 'All Statuses'],
  ['open', 'Open'],
  ['progress', 'In Progress'],
  ['resolved', 'Resolved'],
  ['closed', 'Closed'],
]
const PRIORITY_CHOICES: [PriorityChoice, string][] = [
  ['all', 'All Priorities'],
  ['low', 'Low'],
  ['medium', 'Medium'],
  ['high', 'High'],
  ['urgent', 'Urgent'],
]

function Pager({ page, pages, total, onPage }: { page: number; pages: number; total: number; onPage: (p: number) => void }) {
  const first = (page - 1) * RECENT_PAGE_SIZE + 1
  const last = Math.min(total, page * RECENT_PAGE_SIZE)
  return (
    <nav className="dash-pager" aria-label="Recent tickets pages">
      <span>{`${first}–${last} of ${total}`}</span>
      <button type="button" disabled={page === 1} onClick={() => onPage(page - 1)}>
        ← Prev
      </button>
      {pageButtons(page, pages).map((p, i) =>
        p === '…' ? (
          <span key={`gap${i}`}>…</span>
        ) : (
          <button key={p} type="button" aria-current={p === page ? 'page' : undefined} onClick={() => onPage(p)}>
            {p}
          </button>
        ),
      )}
      <button type="button" disabled={page === pages} onClick={() => onPage(page + 1)}>
        Next →
      </button>
    </nav>
  )
}

export function RecentTickets({ tickets, nickname, onRefresh }: { tickets: readonly DashboardTicket[]; nickname: string; onRefresh: () => void }) {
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
  const open = (t: DashboardTicket) => navigate(`/${nickname}/tickets/${t.id}`)
  return (
    <section className="dash-card" aria-labelledby="recent-title">
      <header className="dash-head">
        <div>
          <h2 id="recent-title">Recent Tickets</h2>
          <p className="dash-muted">{foundText(shown.length)}</p>
        </div>
        <div className="dash-row">
          <Link className="button secondary" to={`/${nickname}/tickets?filter=MyTickets`}>
            View All
          </Link>
          <button type="button" className="button secondary" onClick={onRefresh}>
            Refresh
          </button>
        </div>
      </header>
      <div className="dash-row">
        <input
          type="search"
          placeholder="Search tickets..."
          aria-label="Search tickets"
          value={filter.search}
          onChange={(e) => change({ search: e.target.value })}
        />
        <select aria-label="Status" value={filter.status} onChange={(e) => change({ status: e.target.value as StatusChoice })}>
          {STATUS_CHOICES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
        <select aria-label="Priority" value={filter.priority} onChange={(e) => change({ priority: e.target.value as PriorityChoice })}>
          {PRIORITY_CHOICES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </div>
      {rows.length === 0 ? (
        <p className="dash-muted">{NO_MATCH}</p>
      ) : (
        <table className="dash-table">
          <thead>
            <tr>
              <th>Ticket</th>
              <th>Subject</th>
              <th>Status</th>
              <th>Priority</th>
              <th>Date</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((t) => (
              <tr key={t.id} tabIndex={0} onClick={() => open(t)} onKeyDown={(e) => e.key === 'Enter' && open(t)}>
                <td>{t.ticket_number}</td>
                <td>
                  {t.title || 'Untitled'}
                  {t.agent_name ? <span className="dash-muted"> {t.agent_name}</span> : null}
                </td>
                <td>
                  <span className={`dash-badge ${statusTone(t.status_name)}`}>{t.status_name || '—'}</span>
                </td>
                <td>
                  <span className={`dash-badge ${priorityTone(t.priority)}`}>{t.priority || '—'}</span>
                </td>
                <td>{shortDate(t.created_at)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {pages > 1 ? <Pager page={current} pages={pages} total={shown.length} onPage={setPage} /> : null}
    </section>
  )
}
