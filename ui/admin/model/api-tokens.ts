// API token rules: the scope catalogue, permission state, pre-ticking and the table's badges.
import type { ApiToken } from './integration'

export interface ScopeEntry {
  group: string
  id: string
  label: string
  description: string
}

/** The scopes in canonical order; labels and descriptions are message keys of 'integrations'. */
export const SCOPE_CATALOGUE: readonly ScopeEntry[] = [
  { group: 'contacts', id: 'desk.contacts.read', label: 'scope.contactsRead', description: 'scope.contactsReadHint' },
  { group: 'contacts', id: 'desk.contacts.write', label: 'scope.contactsWrite', description: 'scope.contactsWriteHint' },
  { group: 'organizations', id: 'desk.organizations.read', label: 'scope.orgsRead', description: 'scope.orgsReadHint' },
  { group: 'organizations', id: 'desk.organizations.write', label: 'scope.orgsWrite', description: 'scope.orgsWriteHint' },
  { group: 'tickets', id: 'desk.tickets.read', label: 'scope.ticketsRead', description: 'scope.ticketsReadHint' },
  { group: 'tickets', id: 'desk.tickets.write', label: 'scope.ticketsWrite', description: 'scope.ticketsWriteHint' },
  { group: 'knowledge', id: 'desk.knowledge.read', label: 'scope.knowledgeRead', description: 'scope.knowledgeReadHint' },
  { group: 'metadata', id: 'desk.metadata.read', label: 'scope.metadataRead', description: 'scope.metadataReadHint' },
]

export const SCOPE_GROUPS = ['contacts', 'organizations', 'tickets', 'knowledge', 'metadata'] as const

const ORDER = new Map(SCOPE_CATALOGUE.map((s, i) => [s.id, i]))

export function isKnownScope(id: string): boolean {
  return ORDER.has(id)
}

export function scopeEntry(id: string): ScopeEntry | undefined {
  return SCOPE_CATALOGUE.find((s) => s.id === id)
}

/** Known scopes only, each once, in catalogue order. */
export function canonicalScopes(ids: readonly string[]): string[] {
  return SCOPE_CATALOGUE.map((s) => s.id).filter((id) => ids.includes(id))
}

export type PermissionState = { kind: 'unassigned' } | { kind: 'assigned'; entries: { id: string; known: boolean }[] }

export function permissionState(token: Pick<ApiToken, 'scopes_assigned' | 'scopes'>): PermissionState {
  if (token.scopes_assigned !== true || !Array.isArray(token.scopes)) return { kind: 'unassigned' }
  return {
    kind: 'assigned',
    entries: token.scopes.filter((s): s is string => typeof s === 'string').map((id) => ({ id, known: isKnownScope(id) })),
  }
}

/** What the permission dialog starts with: held scopes, or for an unassigned token what it was seen using. */
export function pretickedScopes(token: Pick<ApiToken, 'scopes_assigned' | 'scopes' | 'observed_scopes'>): string[] {
  const state = permissionState(token)
  if (state.kind === 'assigned') return canonicalScopes(state.entries.map((e) => e.id))
  return canonicalScopes((token.observed_scopes ?? []).map((o) => o.scope))
}

export function unrecognisedScopes(token: Pick<ApiToken, 'scopes_assigned' | 'scopes'>): string[] {
  const state = permissionState(token)
  return state.kind === 'assigned' ? state.entries.filter((e) => !e.known).map((e) => e.id) : []
}

/** Observed scopes, most recently seen first. */
export function seenNewestFirst(token: Pick<ApiToken, 'observed_scopes'>): { scope: string; last_seen_at: string }[] {
  return [...(token.observed_scopes ?? [])].sort((a, b) => Date.parse(b.last_seen_at) - Date.parse(a.last_seen_at))
}

export type PermissionCell =
  { kind: 'unassigned' } | { kind: 'none' } | { kind: 'badges'; shown: { id: string; known: boolean }[]; more: number; all: string }

export function permissionCell(token: Pick<ApiToken, 'scopes_assigned' | 'scopes'>): PermissionCell {
  const state = permissionState(token)
  if (state.kind === 'unassigned') return { kind: 'unassigned' }
  if (state.entries.length === 0) return { kind: 'none' }
  return {
    kind: 'badges',
    shown: state.entries.slice(0, 3),
    more: Math.max(0, state.entries.length - 3),
    all: state.entries.map((e) => e.id).join(', '),
  }
}

/** "Revoked" / "Active", and which actions a row offers. */
export function tokenRow(token: ApiToken): { status: 'revoked' | 'active'; actions: ('assign' | 'edit' | 'revoke')[] } {
  if (token.revoked) return { status: 'revoked', actions: [] }
  return { status: 'active', actions: [permissionState(token).kind === 'unassigned' ? 'assign' : 'edit', 'revoke'] }
}

/** The masked form the service gives, else a fixed mask: the full secret is never shown in lists. */
export function maskedText(token: Pick<ApiToken, 'masked'>): string {
  return typeof token.masked === 'string' && token.masked ? token.masked : '••••••••'
}

export function generationError(name: string, ticked: readonly string[]): 'empty-name' | 'no-scope' | null {
  if (!name.trim()) return 'empty-name'
  if (ticked.length === 0) return 'no-scope'
  return null
}
