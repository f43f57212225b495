import { Alert, Button, SimpleGrid, Skeleton, Stack } from '@mantine/core'
import { useParams } from 'react-router'
import { useT } from '../../../core'
import { MonthlyChart, StatusPie } from './charts'
import { DecisionReportCard } from './decision-report'
import { GreetingCard } from './greeting-card'
import { MyDashboard, OrganizationOverview } from './overview'
import { RecentTickets } from './recent-tickets'
import { useDashboard } from './use-dashboard'
import './dashboard.css'

function Placeholder() {
  const t = useT('insights')
  return (
    <Stack className="dash" aria-busy="true" aria-label={t('loading')}>
      {[120, 200, 140, 260].map((height, i) => (
        <Skeleton key={i} height={height} radius="md" />
      ))}
    </Stack>
  )
}

export function DashboardPage() {
  const t = useT('insights')
  const { nickname = '' } = useParams()
  const query = useDashboard(nickname, t('loadFailed'))
  if (query.isPending) return <Placeholder />
  if (query.isError && !query.data) {
    return (
      <Stack className="dash">
        <Alert color="red" variant="light" role="alert" title={query.error.message}>
          <Button color="red" variant="light" onClick={() => void query.refetch()}>
            {t('retry')}
          </Button>
        </Alert>
      </Stack>
    )
  }
  const data = query.data
  const recent = data.recent_tickets ?? []
  return (
    <Stack className="dash" gap="md" data-updated-at={query.dataUpdatedAt}>
      <GreetingCard data={data} now={new Date()} />
      {data.decision ? <DecisionReportCard report={data.decision} nickname={nickname} /> : null}
      <OrganizationOverview data={data} nickname={nickname} />
      <MyDashboard data={data} />
      <SimpleGrid cols={{ base: 1, md: 2 }} spacing="md">
        <MonthlyChart months={data.monthly_stats ?? []} />
        <StatusPie tickets={recent} />
      </SimpleGrid>
      <RecentTickets
        tickets={recent}
        nickname={nickname}
        refreshing={query.isFetching}
        refreshError={query.isError ? query.error.message : null}
        onRefresh={() => void query.refetch()}
      />
    </Stack>
  )
}
