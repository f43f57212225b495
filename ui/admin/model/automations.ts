// Automation rules, deliveries and connected apps: the editor's form and the labels the page shows.
import type { ActionField, AutomationAction, AutomationRule, Delivery, IntegrationStatus } from './integration'

const APP_LABELS: Record<string, string> = { sitekit: 'Quelt Sites', 'quelt-projects': 'QueltProjects', 'quelt-desk': 'QueltDesk' }

/** A source app's name; null means the page says "any app". */
export function sourceAppLabel(key: string | null | undefined): string | null {
  if (!key) return null
  return APP_LABELS[key] ?? key
}

export function outcomeLabel(outcome: string | null | undefined): string {
  return (outcome ?? '').replace(/_/g, ' ')
}

/** The "From" column: the source's reference, else the event type. */
export function deliveryFrom(d: Pick<Delivery, 'source_ref' | 'event_type'>): string {
  return d.source_ref || d.event_type
}

export function ruleOf(action: AutomationAction, rules: readonly AutomationRule[]): AutomationRule | undefined {
  return rules.find((r) => r.action_key === action.key)
}

export type RuleBadge = 'active' | 'paused' | 'notSetUp'
export function ruleBadge(rule: AutomationRule | undefined): RuleBadge {
  if (!rule) return 'notSetUp'
  return rule.enabled ? 'active' : 'paused'
}

/** The editor's starting values: the rule's value as text, else the field's default, else empty. */
export function initialValues(action: AutomationAction, rule: AutomationRule | undefined): Record<string, string> {
  const out: Record<string, string> = {}
  for (const f of action.fields) {
    const v = rule?.config?.[f.name] ?? f.default
    out[f.name] = v === null || v === undefined ? '' : String(v)
  }
  return out
}

/** The saved configuration: fields left empty are omitted; bool and int are typed. */
export function buildConfig(fields: readonly ActionField[], values: Record<string, string>): Record<string, unknown> {
  const config: Record<string, unknown> = {}
  for (const f of fields) {
    const v = (values[f.name] ?? '').trim()
    if (!v) continue
    if (f.type === 'bool') config[f.name] = v === 'true'
    else if (f.type === 'int') config[f.name] = Number(v)
    else config[f.name] = v
  }
  return config
}

export function ruleSave(action: AutomationAction, values: Record<string, string>, enabled: boolean) {
  return {
    source_app: action.source_apps[0] ?? '',
    source_event_type: action.event_types[0] ?? '',
    action_key: action.key,
    config: buildConfig(action.fields, values),
    enabled,
  }
}

/**
 * A refused save's field errors: those naming a field of the form mark that field; any other (the
 * rule's source app or event, a field this screen does not show) has no place to show, so its message
 * joins the form's error rather than leaving "check the highlighted fields" with nothing marked.
 */
export function splitFieldErrors(
  fields: readonly Pick<ActionField, 'name'>[],
  errors: Record<string, unknown>,
): { marked: Record<string, string>; unplaced: string[] } {
  const names = new Set(fields.map((f) => f.name))
  const marked: Record<string, string> = {}
  const unplaced: string[] = []
  for (const [name, message] of Object.entries(errors)) {
    const text = typeof message === 'string' && message ? message : String(message ?? '')
    if (names.has(name)) marked[name] = text
    else unplaced.push(text ? `${name}: ${text}` : name)
  }
  return { marked, unplaced }
}

/** Initials of the first two words of a name, upper case. */
export function initials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w[0]?.toUpperCase() ?? '')
    .join('')
}

export interface AppEntry {
  app_id: string
  name: string
  slug: string
  logo_url: string | null
  description: string | null
  data_center?: { region: string }
  connect?: {
    connected_app_ids?: string[]
    available?: boolean
    connected?: boolean
    connectable?: boolean
    event_types?: string[]
    scopes?: string[]
    granted_scopes?: string[]
  }
}

export type AppBadge = 'self' | 'connected' | 'available' | 'notConnectable'
export function appBadge(app: AppEntry, self: string): AppBadge {
  if (app.app_id === self) return 'self'
  if (app.connect?.connected_app_ids?.includes(self)) return 'connected'
  if (app.connect?.available) return app.connect.connected ? 'connected' : 'available'
  return 'notConnectable'
}

export function appAction(app: AppEntry, self: string): 'none' | 'disconnect' | 'connect' | 'unavailable' {
  if (app.app_id === self) return 'none'
  if (appBadge(app, self) === 'connected') return 'disconnect'
  return app.connect?.connectable ? 'connect' : 'unavailable'
}

/** The status answer with every part present, whatever the server left out. */
export function normalStatus(d: Partial<IntegrationStatus> | null | undefined): IntegrationStatus {
  const o: Partial<IntegrationStatus['outbox']> = d?.outbox ?? {}
  const count = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0)
  return {
    broker_configured: d?.broker_configured === true,
    outbox: { published: count(o.published), pending: count(o.pending), failed: count(o.failed) },
    supported_scopes: Array.isArray(d?.supported_scopes) ? d.supported_scopes : [],
    recent_failures: Array.isArray(d?.recent_failures) ? d.recent_failures : [],
  }
}

/** Actions with the parts the page reads; anything else from the server is left out. */
export function usableActions(list: unknown): AutomationAction[] {
  if (!Array.isArray(list)) return []
  return list.filter(
    (a): a is AutomationAction =>
      !!a &&
      typeof a.key === 'string' &&
      typeof a.label === 'string' &&
      Array.isArray(a.event_types) &&
      Array.isArray(a.source_apps) &&
      Array.isArray(a.fields),
  )
}
