import { i18n } from '../i18n/i18n'
import { humanize } from './page-names'

export interface Crumb {
  label: string
  /** Absent on the last crumb. */
  href?: string
}

const LABELS: Record<string, string> = {
  dashboard: 'Dashboard',
  tickets: 'Tickets',
  organizations: 'Organizations',
  contacts: 'Contacts',
  agents: 'Agents',
  roles: 'Roles',
  'sla-policies': 'SLA Policies',
  'ticket-status': 'Ticket Status',
  create: 'New',
  edit: 'Edit',
  settings: 'Settings',
  insights: 'Insights',
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i

function labelFor(segment: string, query: URLSearchParams): string {
  if (LABELS[segment]) return i18n.t(`crumb.${segment}`, { ns: 'core' })
  const number = query.get('number')
  const title = query.get('title')
  return number && title ? `${number} · ${title}` : humanize(segment)
}

// One crumb per segment after the workspace nickname; ids written as UUIDs say nothing to a person.
export function breadcrumbs(path: string, search = ''): Crumb[] {
  const segments = path.split('/').filter(Boolean)
  const [nickname, ...rest] = segments
  if (!nickname) return []
  const query = new URLSearchParams(search)
  const crumbs: Crumb[] = []
  let href = `/${nickname}`
  for (const segment of rest) {
    href += `/${segment}`
    if (UUID.test(segment)) continue
    crumbs.push({ label: labelFor(segment, query), href })
  }
  const last = crumbs[crumbs.length - 1]
  if (last) delete last.href
  return crumbs
}
