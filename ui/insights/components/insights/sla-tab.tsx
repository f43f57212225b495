import { Anchor, Badge, Card, Group, Progress, SimpleGrid, Stack, Table, Text, Title } from '@mantine/core'
import { Link } from 'react-router'
import { formatDuration, UserText, useT } from '../../../core'
import type { SlaInsights } from '../../model/insights'
import { percentColour } from '../../model/period'

type Section = 'response' | 'resolution'

function slaState(pct: number): string {
  return pct >= 90 ? 'ins.healthy' : pct >= 70 ? 'ins.warning' : 'ins.critical'
}

function SlaSection({
  nickname,
  kind,
  policies,
  breaches,
}: {
  nickname: string
  kind: Section
  policies: SlaInsights['compliance']
  breaches: SlaInsights['breaches']
}) {
  const t = useT('insights')
  const mean = policies.length ? Math.round(policies.reduce((n, p) => n + (p.compliance ?? 0), 0) / policies.length) : null
  return (
    <Stack>
      <Group>
        <Title order={3}>{t(kind === 'response' ? 'ins.slaCompliance' : 'ins.resolutionCompliance')}</Title>
        {mean !== null ? <Badge color={percentColour(mean)}>{t('ins.avg', { pct: mean })}</Badge> : null}
      </Group>
      <Card withBorder>
        <Title order={4}>{t('ins.byPolicy')}</Title>
        <Text size="sm" c="dimmed" mb="sm">
          {t(kind === 'response' ? 'ins.byPolicyLine' : 'ins.byPolicyResolutionLine')}
        </Text>
        {policies.length === 0 ? (
          <Stack gap={4}>
            <Text>{t('ins.noPolicies')}</Text>
            <Text size="sm" c="dimmed">
              {t('ins.noPoliciesLine')}
            </Text>
            <Anchor component={Link} to={`/${nickname}/sla-policies`}>
              {t('ins.createPolicy')}
            </Anchor>
          </Stack>
        ) : (
          <SimpleGrid cols={{ base: 1, md: 2 }}>
            {policies.map((p) => {
              const pct = Math.round(p.compliance ?? 0)
              return (
                <div key={p.name}>
                  <Group justify="space-between">
                    <UserText>{p.name}</UserText>
                    <Badge color={percentColour(pct)}>{t(slaState(pct) as 'ins.healthy')}</Badge>
                  </Group>
                  <Progress value={Math.min(pct, 100)} color={percentColour(pct)} mt={4} aria-label={`${p.name} ${pct}%`} />
                  <Text size="xs" c="dimmed">
                    {t(kind === 'response' ? 'ins.respondedWithin' : 'ins.resolvedWithin', { pct })}
                  </Text>
                </div>
              )
            })}
          </SimpleGrid>
        )}
      </Card>
      <Card withBorder>
        <Group>
          <Title order={4}>{t(kind === 'response' ? 'ins.recentBreaches' : 'ins.recentResolutionBreaches')}</Title>
          {breaches.length ? <Badge color="red">{breaches.length}</Badge> : null}
        </Group>
        <Text size="sm" c="dimmed" mb="sm">
          {t(kind === 'response' ? 'ins.breachesLine' : 'ins.resolutionBreachesLine')}
        </Text>
        {breaches.length === 0 ? (
          <Text c="dimmed">{t('ins.noBreaches')}</Text>
        ) : (
          <Table aria-label={t(kind === 'response' ? 'ins.recentBreaches' : 'ins.recentResolutionBreaches')}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('ins.col.ticket')}</Table.Th>
                <Table.Th>{t('ins.col.agent')}</Table.Th>
                <Table.Th>{t('ins.policy')}</Table.Th>
                <Table.Th>{t('ins.overBy')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {breaches.map((b, i) => (
                <Table.Tr key={i}>
                  <Table.Td>{b.ticket}</Table.Td>
                  <Table.Td>{b.assigned === false ? t('unassigned') : <UserText>{b.agent}</UserText>}</Table.Td>
                  <Table.Td>
                    <UserText>{b.policy}</UserText>
                  </Table.Td>
                  <Table.Td>{b.late_seconds === undefined ? b.breached_by : formatDuration(Math.max(b.late_seconds, 60) / 60)}</Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        )}
      </Card>
    </Stack>
  )
}

export function SlaTab({ nickname, data }: { nickname: string; data: SlaInsights }) {
  return (
    <Stack gap="xl">
      <SlaSection nickname={nickname} kind="response" policies={data.compliance} breaches={data.breaches} />
      <SlaSection nickname={nickname} kind="resolution" policies={data.resolution_compliance} breaches={data.resolution_breaches} />
    </Stack>
  )
}
