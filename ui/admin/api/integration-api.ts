import { accountRequest, json, op } from '../../core'
import type { ArticlePayload, ArticleSearch, RuleSave, TokenRequest, TokenScopes } from '../model/integration'

const SCOPED = ['organization_id'] as const
const ARTICLE = '/api/knowledge-base/{entry_id}'
const TOKENS = '/api/organizations/{wid}/api-tokens'
const RULES = '/api/organizations/{wid}/integration-rules'
const WEBHOOK = '/api/admin/whatsapp/webhook'

export const knowledgeBaseApi = {
  list: op({
    method: 'GET',
    path: '/api/knowledge-base',
    query: [
      'organization_id',
      'page',
      { key: 'limit', default: 10 },
      { key: 'q', trim: true },
      { key: 'visibility', optional: 'empty' },
      { key: 'product', optional: 'empty', unless: ['needs_product'] },
      { key: 'needs_product', flag: true },
    ],
  }),
  products: op({ method: 'GET', path: '/api/knowledge-base/products', query: SCOPED }),
  get: op({ method: 'GET', path: ARTICLE, query: SCOPED }),
  update: op({ method: 'PUT', path: ARTICLE, query: SCOPED, body: json<ArticlePayload>() }),
  delete: op({ method: 'DELETE', path: ARTICLE, query: SCOPED }),
  create: op({ method: 'POST', path: '/api/knowledge-base/create', query: SCOPED, body: json<ArticlePayload>() }),
  search: op({ method: 'POST', path: '/api/knowledge-base/search', query: SCOPED, body: json<ArticleSearch>() }),
}

export const apiTokensApi = {
  list: op({ method: 'GET', path: TOKENS }),
  generate: op({ method: 'POST', path: TOKENS, body: json<TokenRequest>() }),
  assignScopes: op({ method: 'PUT', path: `${TOKENS}/{token_id}/scopes`, body: json<TokenScopes>() }),
  revoke: op({ method: 'DELETE', path: `${TOKENS}/{token_id}` }),
}

export const integrationRulesApi = {
  actions: op({ method: 'GET', path: `${RULES}/actions` }),
  list: op({ method: 'GET', path: RULES }),
  save: op({ method: 'PUT', path: RULES, body: json<RuleSave>() }),
  remove: op({ method: 'DELETE', path: `${RULES}/{rule_id}` }),
  deliveries: op({ method: 'GET', path: `${RULES}/deliveries` }),
}

export const integrationStatusApi = {
  get: op({ method: 'GET', path: '/api/organizations/{wid}/integration-status' }),
}

export const whatsappWebhookApi = {
  status: op({ method: 'GET', path: WEBHOOK, direct: 'accept-json' }),
  subscribe: op({ method: 'POST', path: `${WEBHOOK}/subscribe`, direct: 'accept-json' }),
  events: op({ method: 'GET', path: `${WEBHOOK}/events`, query: [{ key: 'limit', default: 20 }], direct: 'accept-json' }),
}

const ROUTES = '/api/admin/whatsapp/routes'

export const whatsappRoutesApi = {
  list: op({ method: 'GET', path: ROUTES, direct: 'accept-json' }),
  put: op({ method: 'PUT', path: `${ROUTES}/{phone_number_id}`, body: json<{ workspace: string }>(), direct: 'accept-json' }),
  remove: op({ method: 'DELETE', path: `${ROUTES}/{phone_number_id}`, direct: 'accept-json' }),
}

// On the authentication server; `wid` is the workspace id.
export const connectAppsApi = {
  list: (wid: string) => accountRequest(`/api/organization/${wid}/connect/apps`),
  connect: (wid: string, app: string, self: string) =>
    accountRequest(`/api/organization/${wid}/connect/apps/${app}/connections`, { method: 'POST', body: JSON.stringify({ app_id: self }) }),
  disconnect: (wid: string, app: string, self: string) =>
    accountRequest(`/api/organization/${wid}/connect/apps/${app}/connections`, { method: 'DELETE', body: JSON.stringify({ app_id: self }) }),
}

const HOOKS = '/api/organizations/{wid}/webhooks'
export const webhooksApi = {
  list: op({ method: 'GET', path: HOOKS }),
  create: op({ method: 'POST', path: HOOKS, body: json<{ url: string; event_types: string[] }>() }),
  remove: op({ method: 'DELETE', path: `${HOOKS}/{endpoint_id}` }),
  deliveries: op({ method: 'GET', path: `${HOOKS}/{endpoint_id}/deliveries` }),
  resend: op({ method: 'POST', path: '/api/organizations/{wid}/webhook-deliveries/{delivery_id}/resend' }),
}
