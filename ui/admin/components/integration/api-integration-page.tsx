import { Alert, Stack, Text, Title } from '@mantine/core'
import { useParams } from 'react-router'
import { useT, workspaceRecord } from '../../../core'
import { PLACEHOLDER_BASE_URL } from '../../model/api-reference'
import { Automations, BridgeStatus, ConnectedApps } from './connect-sections'
import { ReferenceSection } from './reference-section'
import { TokensSection } from './tokens-section'
import { WebhooksSection } from './webhooks-section'

export function ApiIntegrationPage() {
  const { nickname = '' } = useParams()
  const t = useT('integrations')
  const record = workspaceRecord(nickname)
  if (!record?.id) return <Alert color="red">{t('tokens.loadFailed')}</Alert>
  const name = record.name || record.nick_name || nickname
  return (
    <Stack gap="lg">
      <div>
        <Title order={2}>{t('page.title')}</Title>
        <Text c="dimmed">{t('page.intro')}</Text>
      </div>
      <ConnectedApps workspaceId={record.id} workspaceName={name} />
      <BridgeStatus nickname={nickname} />
      <Automations nickname={nickname} />
      <TokensSection nickname={nickname} workspaceName={name} />
      <WebhooksSection nickname={nickname} />
      <ReferenceSection baseUrl={record.server_url || PLACEHOLDER_BASE_URL} />
    </Stack>
  )
}
