import { afterEach, beforeEach, expect, it } from 'vitest'
import { operationTable, RECORDED_ACCESS_TOKEN, RECORDED_NICKNAME as N, RECORDED_WORKSPACE_ID as W, type OperationRow } from '../../core'
import {
  agentsApi,
  agentTeamsApi,
  apiTokensApi,
  availabilityApi,
  integrationRulesApi,
  integrationStatusApi,
  knowledgeBaseApi,
  rolesApi,
  whatsappWebhookApi,
} from './index'

const O = `organization_id=${W}`
const ORG = `/api/organizations/${W}`
const article = { question: 'How?', answer: 'Thus.', link: '', tags: ['a'] }
const invite = { email: 'a@b.test', role_id: 'R1', participant_type: 2 } as const
const rule = { source_app: 'quelt-projects', source_event_type: 'issue.done', action_key: 'create_ticket', config: {}, enabled: true }

const rows: OperationRow[] = [
  [
    'knowledgeBase.list',
    () => knowledgeBaseApi.list(N, { page: 1, q: '  reset password ', visibility: 'public', product: 'desk' }),
    `GET /api/knowledge-base?${O}&page=1&limit=10&q=reset%20password&visibility=public&product=desk`,
  ],
  [
    'knowledgeBase.list needing a product',
    () => knowledgeBaseApi.list(N, { page: 2, q: ' ', visibility: '', product: 'desk', needs_product: true }),
    `GET /api/knowledge-base?${O}&page=2&limit=10&needs_product=true`,
  ],
  ['knowledgeBase.products', () => knowledgeBaseApi.products(N), `GET /api/knowledge-base/products?${O}`],
  ['knowledgeBase.get', () => knowledgeBaseApi.get(N, { entry_id: 'K1' }), `GET /api/knowledge-base/K1?${O}`],
  ['knowledgeBase.update', () => knowledgeBaseApi.update(N, { entry_id: 'K1', body: article }), `PUT /api/knowledge-base/K1?${O}`, 'json'],
  ['knowledgeBase.delete', () => knowledgeBaseApi.delete(N, { entry_id: 'K1' }), `DELETE /api/knowledge-base/K1?${O}`],
  ['knowledgeBase.create', () => knowledgeBaseApi.create(N, { body: article }), `POST /api/knowledge-base/create?${O}`, 'json'],
  [
    'knowledgeBase.search',
    () => knowledgeBaseApi.search(N, { body: { query: 'vpn', threshold: 0.5, limit: 5 } }),
    `POST /api/knowledge-base/search?${O}`,
    'json',
  ],
  ['agents.list', () => agentsApi.list(N, { page: 1, limit: 10, q: ' ann ', team_id: '' }), `GET ${ORG}/agent?page=1&limit=10&q=ann`],
  ['agents.list of a team', () => agentsApi.list(N, { page: 1, limit: 100, team_id: 'TM1' }), `GET ${ORG}/agent?page=1&limit=100&team_id=TM1`],
  ['agents.listAssignableAgents', () => agentsApi.listAssignableAgents(N, { q: 'bo b' }), `GET ${ORG}/agent/assignable?page=1&limit=50&q=bo%20b`],
  ['agents.get', () => agentsApi.get(N, { agent_id: 'A1' }), `GET ${ORG}/agent/A1`],
  ['agents.update', () => agentsApi.update(N, { agent_id: 'A1', body: { ...invite, status: 0 } }), `PUT ${ORG}/agent/A1`, 'json'],
  ['agents.delete', () => agentsApi.delete(N, { agent_id: 'A1' }), `DELETE ${ORG}/agent/A1`],
  ['agents.create', () => agentsApi.create(N, { body: invite }), `POST ${ORG}/agent`, 'json'],
  ['agentTeams.list', () => agentTeamsApi.list(N), `GET ${ORG}/agent-teams`],
  ['agentTeams.create', () => agentTeamsApi.create(N, { body: { name: 'Tier 1' } }), `POST ${ORG}/agent-teams`, 'json'],
  ['agentTeams.rename', () => agentTeamsApi.rename(N, { team_id: 'TM1', body: { name: 'Tier 2' } }), `PUT ${ORG}/agent-teams/TM1`, 'json'],
  [
    'agentTeams.setMembers',
    () => agentTeamsApi.setMembers(N, { team_id: 'TM1', body: { agent_ids: ['A1'] } }),
    `PUT ${ORG}/agent-teams/TM1/members`,
    'json',
  ],
  ['agentTeams.delete', () => agentTeamsApi.delete(N, { team_id: 'TM1' }), `DELETE ${ORG}/agent-teams/TM1`],
  ['availability.mine', () => availabilityApi.mine(N), 'GET /api/me/availability'],
  ['availability.set', () => availabilityApi.set(N, { body: { available: true } }), 'PUT /api/me/availability', 'json'],
  ['availability.list', () => availabilityApi.list(N), `GET ${ORG}/agent-availability`],
  ['availability.duty', () => availabilityApi.duty(N, { range: '7d' }), `GET ${ORG}/duty?range=7d`],
  [
    'availability.dutySessions',
    () => availabilityApi.dutySessions(N, { agent_id: 'A1', range: '30d', from: '2026-03-01', to: '2026-03-01' }),
    `GET ${ORG}/duty/A1/sessions?from=2026-03-01&to=2026-03-01`,
  ],
  ['roles.list', () => rolesApi.list(N, { page: 1, limit: 10 }), `GET /api/roles/${W}?page=1&limit=10`],
  ['roles.create', () => rolesApi.create(N, { body: { name: 'Lead', description: '' } }), `POST /api/roles/${W}`, 'json'],
  ['roles.get', () => rolesApi.get(N, { role_id: 'R1' }), `GET /api/roles/${W}/R1`],
  ['roles.update', () => rolesApi.update(N, { role_id: 'R1', body: { name: 'Lead', description: 'x' } }), `PUT /api/roles/${W}/R1`, 'json'],
  ['roles.delete', () => rolesApi.delete(N, { role_id: 'R1' }), `DELETE /api/roles/${W}/R1`],
  ['apiTokens.list', () => apiTokensApi.list(N), `GET ${ORG}/api-tokens`],
  ['apiTokens.generate', () => apiTokensApi.generate(N, { body: { name: 'CI', scopes: ['desk.tickets.read'] } }), `POST ${ORG}/api-tokens`, 'json'],
  ['apiTokens.assignScopes', () => apiTokensApi.assignScopes(N, { token_id: 'K9', body: { scopes: [] } }), `PUT ${ORG}/api-tokens/K9/scopes`, 'json'],
  ['apiTokens.revoke', () => apiTokensApi.revoke(N, { token_id: 'K9' }), `DELETE ${ORG}/api-tokens/K9`],
  ['integrationRules.actions', () => integrationRulesApi.actions(N), `GET ${ORG}/integration-rules/actions`],
  ['integrationRules.list', () => integrationRulesApi.list(N), `GET ${ORG}/integration-rules`],
  ['integrationRules.save', () => integrationRulesApi.save(N, { body: rule }), `PUT ${ORG}/integration-rules`, 'json'],
  ['integrationRules.remove', () => integrationRulesApi.remove(N, { rule_id: 'RU1' }), `DELETE ${ORG}/integration-rules/RU1`],
  ['integrationRules.deliveries', () => integrationRulesApi.deliveries(N), `GET ${ORG}/integration-rules/deliveries`],
  ['integrationStatus.get', () => integrationStatusApi.get(N), `GET ${ORG}/integration-status`],
  ['whatsappWebhook.status', () => whatsappWebhookApi.status(N), 'GET /api/admin/whatsapp/webhook'],
  ['whatsappWebhook.subscribe', () => whatsappWebhookApi.subscribe(N), 'POST /api/admin/whatsapp/webhook/subscribe'],
  ['whatsappWebhook.events', () => whatsappWebhookApi.events(N), 'GET /api/admin/whatsapp/webhook/events?limit=20'],
]

const table = operationTable(
  { it, beforeEach, afterEach, expect },
  {
    knowledgeBase: knowledgeBaseApi,
    agents: agentsApi,
    agentTeams: agentTeamsApi,
    availability: availabilityApi,
    roles: rolesApi,
    apiTokens: apiTokensApi,
    integrationRules: integrationRulesApi,
    integrationStatus: integrationStatusApi,
    whatsappWebhook: whatsappWebhookApi,
  },
  rows,
)

it('fills the default check-in reason', async () => {
  await availabilityApi.set(N, { body: { available: false } })
  await availabilityApi.set(N, { body: { available: false, reason: 'idle' } })
  expect(table.recorder.sent.map((s) => JSON.parse(String(s.body)))).toEqual([
    { available: false, reason: 'manual' },
    { available: false, reason: 'idle' },
  ])
})

it.each([
  ['status', () => whatsappWebhookApi.status(N)],
  ['subscribe', () => whatsappWebhookApi.subscribe(N)],
  ['events', () => whatsappWebhookApi.events(N)],
] as const)('webhook %s sends the access token with only an Accept header', async (_name, call) => {
  table.record({ workspaceToken: true })
  await call()
  const headers = table.recorder.sent[0]?.headers
  expect(headers?.get('Authorization')).toBe(`Bearer ${RECORDED_ACCESS_TOKEN}`)
  expect(headers?.get('Accept')).toBe('application/json')
  expect(headers?.has('Content-Type')).toBe(false)
})
