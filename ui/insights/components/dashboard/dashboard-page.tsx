import { useParams } from 'react-router'
import { MonthlyChart, StatusPie } from './charts'
import { DecisionReportCard } from './decision-report'
import { GreetingCard } from './greeting-card'
import { MyDashboard, OrganizationOverview } from './overview'
import { RecentTickets } from './recent-tickets'
import { useDashboard } from './use-dashboard'
import './dashboard.css'

function Placeholder() {
  return (
    <div className="dash" aria-busy="true" aria-label="Loading dashboard">
      {[0, 1, 2, 3].map((i) => (
        <div key={i} className="dash-card dash-skeleton" />
      ))}
    </div>
  )
}

export function DashboardPage() {
  const { nickname = '' } = useParams()
  const [state, reload] = useDashboard(nickname)
  if (state.kind === 'loading') return <Placeholder />
  if (state.kind === 'failed') {
    return (
      <div className="dash" role="alert">
        <p>{state.message}</p>
        <button type="button" className="button" onClick={reload}>
          Retry
        </button>
      </div>
    )
  }
  const data = state.data
  const recent = data.recent_tickets ?? []
  return (
    <div className="dash">
      <GreetingCard data={data} now={new Date()} />
      {data.decision ? <DecisionReportCard report={data.decision} nickname={nickname} /> : null}
      <OrganizationOverview data={data} nickname={nickname} />
      <MyDashboard data={data} />
      <div className="dash-columns">
        <MonthlyChart months={data.monthly_stats ?? []} />
        <StatusPie tickets={recent} />
      </div>
      <RecentTickets tickets={recent} nickname={nickname} onRefresh={reload} />
    </div>
  )
}
