import { describe, expect, it } from 'vitest'
import { breadcrumbs } from './breadcrumbs'
import { documentTitle } from './page-names'

const UUID = '3f2a9c1e-8b7d-4e6f-a5b4-c3d2e1f0a9b8'

describe('document title', () => {
  it.each([
    ['/', 'Quelt Desk'],
    ['/login', 'Login | Quelt Desk'],
    ['/organization/create', 'Create Organization | Quelt Desk'],
    ['/demo/dashboard', 'Dashboard | Quelt Desk'],
    [`/demo/tickets/${UUID}`, 'Ticket | Quelt Desk'],
    ['/demo/contacts/view', 'Contact | Quelt Desk'],
    ['/demo/contacts/new', 'Create Contact | Quelt Desk'],
    ['/demo/organizations', 'Organizations | Quelt Desk'],
    ['/demo/sla-policies/new', 'SLA Policy | Quelt Desk'],
    ['/demo/settings/contact/custom-fields', 'Contact Custom Fields | Quelt Desk'],
    ['/demo/settings/ticket/badges', 'Ticket Badges | Quelt Desk'],
    ['/demo/settings/attribute', 'Attributes | Quelt Desk'],
    ['/demo/settings/whatsapp', 'Settings | Quelt Desk'],
    ['/demo/reports/agent_performance-v2', 'Agent Performance V2 | Quelt Desk'],
    ['/forgot-password', 'Forgot Password | Quelt Desk'],
  ])('%s → %s', (path, title) => {
    expect(documentTitle(path)).toBe(title)
  })
})

describe('breadcrumbs', () => {
  it.each([
    { path: `/demo/tickets/${UUID}`, search: '', crumbs: [{ label: 'Tickets' }] },
    {
      path: '/demo/tickets/1042',
      search: '?number=1042&title=Printer%20jam',
      crumbs: [{ label: 'Tickets', href: '/demo/tickets' }, { label: '1042 · \u2068Printer jam\u2069' }],
    },
    { path: '/demo/tickets/1042', search: '?number=1042', crumbs: [{ label: 'Tickets', href: '/demo/tickets' }, { label: '1042' }] },
    {
      path: '/demo/settings/ticket-status/create',
      search: '',
      crumbs: [{ label: 'Settings', href: '/demo/settings' }, { label: 'Ticket Status', href: '/demo/settings/ticket-status' }, { label: 'New' }],
    },
    { path: '/demo/knowledge-base', search: '', crumbs: [{ label: 'Knowledge Base' }] },
  ])('$path$search', ({ path, search, crumbs }) => {
    expect(breadcrumbs(path, search)).toEqual(crumbs)
  })
})
