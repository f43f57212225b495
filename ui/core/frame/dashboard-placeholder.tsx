import { useParams } from 'react-router'
import { workspaceRecord } from '../api'

// Stands in for the dashboard screen until it is built.
export function DashboardPlaceholder() {
  const { nickname = '' } = useParams()
  const name = workspaceRecord(nickname)?.name ?? nickname
  return (
    <section aria-labelledby="dashboard-title">
      <h1 id="dashboard-title">Dashboard</h1>
      <p>{name}</p>
    </section>
  )
}
