// How the role editors group the permission catalogue.

export interface CataloguePermission {
  id: string
  resource: string
  action: string
}

export interface PermissionGroup {
  resource: string
  /** The group's title: a label, or the resource key itself when there is none. */
  title: string
  /** All or nothing: the "Select all" switch is the group's only control. */
  whole: boolean
  permissions: CataloguePermission[]
}

export type EditorKind = 'existing' | 'new'

const KNOWN_ORDER = ['dashboard', 'ticket', 'ticket_status', 'sla_policy', 'contact', 'agent', 'role', 'organization', 'insights', 'report']

const LABELS: Record<string, string> = {
  dashboard: 'Dashboard',
  ticket: 'Tickets',
  ticket_status: 'Ticket Status',
  sla_policy: 'SLA Policies',
  contact: 'Contacts',
  agent: 'Agents',
  role: 'Roles',
  organization: 'Settings',
  insights: 'Insights',
  report: 'Reports',
}
// The new-role editor knows fewer labels.
const NEW_EDITOR_LABELS = ['dashboard', 'ticket', 'contact', 'agent', 'role', 'organization', 'insights', 'report']
const WHOLE = ['organization', 'insights', 'report']
const HIDDEN = ['chat']

const ACTION_LABELS: Record<string, string> = { create: 'Create', read: 'View', update: 'Edit', delete: 'Delete' }

export function groupTitle(resource: string, kind: EditorKind): string {
  const known = kind === 'existing' || NEW_EDITOR_LABELS.includes(resource)
  return (known && LABELS[resource]) || resource
}

/** "{action label} {resource label}": the read permission of tickets is "View Tickets". */
export function permissionLabel(p: CataloguePermission, kind: EditorKind): string {
  return `${ACTION_LABELS[p.action] ?? p.action} ${groupTitle(p.resource, kind)}`
}

export function permissionGroups(catalogue: readonly CataloguePermission[], kind: EditorKind): PermissionGroup[] {
  const byResource = new Map<string, CataloguePermission[]>()
  for (const p of catalogue) {
    if (HIDDEN.includes(p.resource)) continue
    const list = byResource.get(p.resource) ?? []
    list.push(p)
    byResource.set(p.resource, list)
  }
  let order = [...byResource.keys()]
  if (kind === 'existing') {
    const known = KNOWN_ORDER.filter((r) => byResource.has(r))
    const others = order.filter((r) => !KNOWN_ORDER.includes(r)).sort()
    order = [...known, ...others]
  }
  return order.map((resource) => ({
    resource,
    title: groupTitle(resource, kind),
    whole: WHOLE.includes(resource),
    permissions: byResource.get(resource) ?? [],
  }))
}

/** The switch of a group: on when it has permissions and all are selected. */
export function groupChecked(group: PermissionGroup, selected: ReadonlySet<string>): boolean {
  return group.permissions.length > 0 && group.permissions.every((p) => selected.has(p.id))
}

/** Turning a group on adds all its ids, off removes them; ids outside it (hidden ones too) stay. */
export function toggleGroup(group: PermissionGroup, selected: ReadonlySet<string>, on: boolean): Set<string> {
  const next = new Set(selected)
  for (const p of group.permissions) {
    if (on) next.add(p.id)
    else next.delete(p.id)
  }
  return next
}
