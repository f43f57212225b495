export { agentsApi, agentTeamsApi, availabilityApi, rolesApi } from './team-api'
export {
  knowledgeBaseApi,
  apiTokensApi,
  integrationRulesApi,
  integrationStatusApi,
  whatsappWebhookApi,
  whatsappRoutesApi,
  connectAppsApi,
  webhooksApi,
} from './integration-api'
// The permissions group lives in core because the workspace frame checks permissions too.
export { permissionsApi, storageUsageApi } from '../../core'
