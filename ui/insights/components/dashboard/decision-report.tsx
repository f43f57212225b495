import { Anchor, Badge, Group, List, SimpleGrid, Text, Title, UnstyledButton } from '@mantine/core'
import { Link } from 'react-router'
import { formatNumber, UserText, useT } from '../../../core'
import type { DecisionReport } from '../../model/insights'
import { ageText, decisionLinks, overTargetText } from '../../model/dashboard-rules'
import { DashboardCard } from './card'

function Counter({ label, value, to, line }: { label: string; value: number; to: string; line?: string }) {
  return (
    <UnstyledButton component={Link} to={to} className="dash-tile">
      <Text component="span" className="dash-figure">
        {formatNumber(value)}
      </Text>
      <Text component="span" size="sm">
        {label}
      </Text>
      {line ? (
        <Text component="span" size="xs" c="dimmed">
          {line}
        </Text>
      ) : null}
    </UnstyledButton>
  )
}

export function DecisionReportCard({ report, nickname }: { report: DecisionReport; nickname: string }) {
  const t = useT('insights')
  const links = decisionLinks(nickname, report.scope)
  const tickets = `/${nickname}/tickets`
  const organization = report.scope === 'organization'
  return (
    <DashboardCard
      id="decision-title"
      title={t('decision.title')}
      aside={
        <Badge variant="light" color="indigo" tt="none" className="q-chip">
          {organization ? t('decision.organization') : t('decision.mine')}
        </Badge>
      }
    >
      <SimpleGrid cols={{ base: 2, md: 4 }} spacing="sm">
        <Counter label={t('decision.active')} value={report.active ?? 0} to={links.base} />
        <Counter label={t('decision.open')} value={report.open ?? 0} to={`${tickets}?filter=Open`} />
        <Counter label={t('decision.unassigned')} value={report.unassigned ?? 0} to={`${tickets}?filter=New`} />
        <Counter
          label={t('decision.breached')}
          value={report.sla_breached ?? 0}
          to={links.breached}
          line={t('decision.breachLine', { response: report.response_breached ?? 0, resolution: report.resolution_breached ?? 0 })}
        />
      </SimpleGrid>
      <Group gap="lg" my="sm">
        <Anchor component={Link} to={links.nearing} size="sm">
          {t('decision.nearing', { count: report.sla_nearing ?? 0 })}
        </Anchor>
        {report.oldest_open ? (
          <Anchor component={Link} to={`${tickets}/${report.oldest_open.id}`} size="sm">
            {t('decision.oldest', { number: report.oldest_open.ticket_number, age: ageText(report.oldest_open.age_hours) })}
          </Anchor>
        ) : null}
      </Group>
      <SimpleGrid cols={{ base: 1, md: 2 }} spacing="md">
        <div>
          <Title order={3} size="h5">
            {t('decision.why')}
          </Title>
          {report.reasons?.length ? (
            <List listStyleType="none" spacing={4} mt={4}>
              {report.reasons.map((r) => (
                <List.Item key={r.key}>
                  <Anchor component={Link} to={links.reason(r)} size="sm">
                    <strong>{r.count}</strong> <UserText>{r.label}</UserText>{' '}
                    <Text span size="sm" c="dimmed">
                      <UserText>{r.hint}</UserText>
                    </Text>
                  </Anchor>
                </List.Item>
              ))}
            </List>
          ) : (
            <Text size="sm" c="dimmed">
              {t('decision.noReasons')}
            </Text>
          )}
          {organization && report.by_agent?.length ? (
            <>
              <Title order={3} size="h5" mt="sm">
                {t('decision.byAgent')}
              </Title>
              <List listStyleType="none" spacing={4} mt={4} size="sm">
                {report.by_agent.map((a) => (
                  <List.Item key={a.agent_id}>
                    {a.agent_name ? <UserText>{a.agent_name}</UserText> : t('decision.unnamedAgent')}{' '}
                    {a.breached > 0 ? `${t('decision.agentBreached', { count: a.breached })} ` : ''}
                    {t('decision.agentActive', { count: a.active })}
                  </List.Item>
                ))}
              </List>
            </>
          ) : null}
        </div>
        <div>
          <Title order={3} size="h5">
            {t('decision.readFirst')}
          </Title>
          <List spacing={4} mt={4} size="sm">
            {(report.highlights ?? []).map((h) => (
              <List.Item key={h}>
                <UserText>{h}</UserText>
              </List.Item>
            ))}
          </List>
          {report.worst?.length ? (
            <>
              <Title order={3} size="h5" mt="sm">
                {t('decision.worst')}
              </Title>
              <List listStyleType="none" spacing={4} mt={4}>
                {report.worst.map((w) => (
                  <List.Item key={w.id}>
                    <Anchor component={Link} to={`${tickets}/${w.id}`} size="sm">
                      {w.ticket_number} {w.title ? <UserText>{w.title}</UserText> : t('untitled')} ·{' '}
                      {w.agent_name ? <UserText>{w.agent_name}</UserText> : t('unassigned')} · {overTargetText(w.over_by_minutes)}
                    </Anchor>
                  </List.Item>
                ))}
              </List>
            </>
          ) : null}
        </div>
      </SimpleGrid>
    </DashboardCard>
  )
}
