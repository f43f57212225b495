// Webhook endpoints of customers' software and their deliveries.
export interface WebhookEndpoint {
  id: string
  url: string
  event_types: string[]
  created_at: string
}

export interface WebhookDelivery {
  id: string
  event_type: string
  status: 'pending' | 'delivered' | 'failed' | string
  attempt_count: number
  last_status: number | null
  last_answer: string
  next_attempt_at: string | null
  created_at: string
}

/** "Delivered", "Given up", "Retrying" (tried and failed, more to come) or "Queued". */
export function deliveryStateKey(d: Pick<WebhookDelivery, 'status' | 'attempt_count'>): string {
  if (d.status === 'delivered') return 'hooks.delivered'
  if (d.status === 'failed') return 'hooks.gaveUp'
  return d.attempt_count > 0 ? 'hooks.retrying' : 'hooks.queued'
}
