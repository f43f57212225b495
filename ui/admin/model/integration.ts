// API tokens, automations, the messaging channel and the knowledge base.

export interface ApiToken {
  id: string
  name: string
  masked: string
  scopes_assigned: boolean
  scopes: string[] | null
  observed_scopes: { scope: string; last_seen_at: string }[]
  created_at: string | null
  last_used_at: string | null
  revoked: boolean
}

export interface TokenRequest {
  name: string
  scopes: string[]
}

export interface TokenScopes {
  scopes: string[]
}

/** `data` of `generate`: the secret, shown once. */
export interface GeneratedToken {
  token: string
}

export interface IntegrationStatus {
  broker_configured: boolean
  outbox: { published: number; pending: number; failed: number }
  supported_scopes: string[]
  recent_failures: { event_type: string; subject: string; attempt_count: number; last_error: string; updated_at: string }[]
}

export interface ActionField {
  name: string
  label: string
  type: 'enum' | 'bool' | 'int' | string
  required: boolean
  options?: string[]
  default: unknown
  description: string
  source?: 'ticket_statuses' | string
}

export interface AutomationAction {
  key: string
  label: string
  description: string
  event_types: string[]
  source_apps: string[]
  fields: ActionField[]
}

export interface AutomationRule {
  id: string
  action_key: string
  enabled: boolean
  config: Record<string, unknown>
}

export interface RuleSave {
  source_app: string
  source_event_type: string
  action_key: string
  config: Record<string, unknown>
  enabled: boolean
}

export interface Delivery {
  id: string
  source_ref: string
  event_type: string
  source_app: string
  outcome: string
  error: string
  target_ref: string
  processed_at: string
}

export interface WebhookStatus {
  settings?: {
    callback_url: string
    business_account_id: string
    verify_token_set: boolean
    access_token_set: boolean
    graph_api_version: string
    problems: string[]
  }
  meta: { subscribed: boolean; apps: string[]; current_callback_url: string | null } | null
  meta_error: string | null
}

export interface IncomingMessage {
  provider_message_id: string
  sent_at: string
  received_at: string
  message_type: string
  mobile: string
  profile_name: string | null
  text: string | null
  reply_status: string | null
  processed_at: string | null
}

export type Visibility = 'internal' | 'public'

export interface Article {
  id: string
  question: string
  answer: string
  link: string
  tags: string[] | string
  visibility: Visibility | string
  product: string
  needs_product: boolean
  suggested_product?: string
}

export interface ArticlePayload {
  question: string
  answer: string
  link: string
  tags: string[]
  visibility?: Visibility
  product?: string
}

export interface Product {
  value: string
  label: string
  general: boolean
}

export interface ArticleSearch {
  query: string
  threshold: number
  limit: number
}
