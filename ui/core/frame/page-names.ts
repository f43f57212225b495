import { areaPageTitle } from './areas'

export const PRODUCT_TITLE = 'Quelt Desk'

function segmentsOf(path: string): string[] {
  return path.split('/').filter(Boolean)
}

export function humanize(segment: string): string {
  return segment
    .split(/[-_]+/)
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ')
}

const OUTSIDE: Record<string, string> = { login: 'Login', signup: 'Sign Up', otp: 'OTP' }

// [name when the section has `new`, name when deeper, name of the list]
const SECTIONS: Record<string, [string, string, string]> = {
  contacts: ['Create Contact', 'Contact', 'Contacts'],
  organizations: ['Create Organization', 'Organization', 'Organizations'],
}

const CUSTOM_FIELD_GROUPS: Record<string, string> = { ticket: 'Ticket', contact: 'Contact', organization: 'Organization' }

function settingsName([group = '', page]: string[]): string {
  const fieldsOf = CUSTOM_FIELD_GROUPS[group]
  if (page === 'custom-fields' && fieldsOf) return `${fieldsOf} Custom Fields`
  if (group === 'ticket' && page === 'badges') return 'Ticket Badges'
  if (group === 'attribute') return 'Attributes'
  return 'Settings'
}

function workspacePageName(section: string, rest: string[]): string | null {
  const deeper = rest.length > 0
  switch (section) {
    case 'dashboard':
      return 'Dashboard'
    case 'tickets':
      return deeper ? 'Ticket' : 'Tickets'
    case 'roles':
      return deeper ? 'Role' : 'Roles'
    case 'ticket-status':
      return 'Ticket Status'
    case 'sla-policies':
      return deeper ? 'SLA Policy' : 'SLA Policies'
    case 'settings':
      return settingsName(rest)
  }
  const names = SECTIONS[section]
  if (!names) return null
  if (rest[0] === 'new') return names[0]
  return deeper ? names[1] : names[2]
}

export function pageName(path: string): string | null {
  const segments = segmentsOf(path)
  const [first, second] = segments
  if (!first) return null
  if (first === 'organization' && second === 'create') return 'Create Organization'
  const outside = OUTSIDE[first]
  if (outside) return outside
  const named = second ? (areaPageTitle(second, segments.slice(2)) ?? workspacePageName(second, segments.slice(2))) : null
  return named ?? humanize(segments[segments.length - 1] ?? first)
}

export function documentTitle(path: string): string {
  const name = pageName(path)
  return name ? `${name} | ${PRODUCT_TITLE}` : PRODUCT_TITLE
}
