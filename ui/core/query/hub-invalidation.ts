import type { QueryClient, QueryKey } from '@tanstack/react-query'
import { queryClient, refetchMounted } from './query-client'

/** A live event as the hub hands it over: its type and its data. */
export interface LiveEvent {
  type: string
  data: Readonly<Record<string, unknown>>
}

export interface LiveEventContext {
  workspace: string
  event: LiveEvent
  client: QueryClient
}

/**
 * What one event type does to the cache: the key prefixes to invalidate, and optionally a patch
 * applied first so a screen shows the change before the refetch answers.
 */
export interface LiveEventRule {
  invalidate?: (context: LiveEventContext) => QueryKey[]
  patch?: (context: LiveEventContext) => void
}

export const RESYNC_EVENT = 'RESYNC'
const ANY = '*'

const rules = new Map<string, LiveEventRule[]>()

/** Areas register what their queries do on an event type ('*' for every type); returns the removal. */
export function onLiveEvent(type: string, rule: LiveEventRule): () => void {
  const list = rules.get(type) ?? []
  list.push(rule)
  rules.set(type, list)
  return () => {
    const at = list.indexOf(rule)
    if (at >= 0) list.splice(at, 1)
  }
}

/** The key prefixes an event invalidates, for inspection and tests. */
export function invalidatedBy(workspace: string, event: LiveEvent, client: QueryClient = queryClient): QueryKey[] {
  const context = { workspace, event, client }
  return [...(rules.get(event.type) ?? []), ...(rules.get(ANY) ?? [])].flatMap((rule) => rule.invalidate?.(context) ?? [])
}

// A failing rule is logged and never keeps the others from running.
export function applyLiveEvent(workspace: string, event: LiveEvent, client: QueryClient = queryClient): void {
  if (event.type === RESYNC_EVENT) {
    void refetchMounted(client)
    return
  }
  const context = { workspace, event, client }
  for (const rule of [...(rules.get(event.type) ?? []), ...(rules.get(ANY) ?? [])]) {
    try {
      rule.patch?.(context)
      for (const key of rule.invalidate?.(context) ?? []) void client.invalidateQueries({ queryKey: key })
    } catch (err) {
      console.warn(`[Query] rule for ${event.type} failed:`, err)
    }
  }
}
