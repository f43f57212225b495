import { allows, type PermissionSet } from './permissions'

export interface RailEntry {
  key: string
  label: string
  /** Under the workspace nickname. */
  path: string
  /** Shown only when the current-permission set allows reading this resource. */
  resource?: string
}

export const RAIL_ENTRIES: readonly RailEntry[] = [
  { key: 'dashboard', label: 'Dashboard', path: '/dashboard' },
  { key: 'tickets', label: 'Tickets', path: '/tickets' },
  { key: 'contacts', label: 'Contacts', path: '/contacts', resource: 'contact' },
  { key: 'organizations', label: 'Orgs', path: '/organizations', resource: 'contact' },
  { key: 'reports', label: 'Reports', path: '/reports/ticket', resource: 'report' },
  { key: 'settings', label: 'Settings', path: '/account' },
]

const SETTINGS_SECTIONS = new Set([
  'account',
  'agents',
  'roles',
  'ticket-status',
  'sla-policies',
  'insights',
  'settings',
  'knowledge-base',
  'storage',
  'tickets-v2',
])

// Gated entries stay hidden until the permission answer arrives, and on any failure.
export function visibleEntries(set: PermissionSet | null): RailEntry[] {
  return RAIL_ENTRIES.filter((entry) => !entry.resource || (set !== null && allows(set, entry.resource)))
}

export function activeEntryKey(path: string): string | null {
  const section = path.split('/').filter(Boolean)[1]
  if (!section) return null
  if (SETTINGS_SECTIONS.has(section)) return 'settings'
  return RAIL_ENTRIES.some((e) => e.key === section) ? section : null
}

const TOP_LEVEL = new Set(['dashboard', 'tickets', 'contacts', 'organizations', 'account'])

// The back arrow is left off the pages the rail leads to directly.
export function showsBackArrow(path: string): boolean {
  const segments = path.split('/').filter(Boolean)
  return !(segments.length === 2 && TOP_LEVEL.has(segments[1] ?? ''))
}
