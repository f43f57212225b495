import { describe, expect, test } from 'vitest'
import { groupChecked, permissionGroups, permissionLabel, toggleGroup, type CataloguePermission } from './permission-groups'

const p = (resource: string, action: string): CataloguePermission => ({ id: `${resource}:${action}`, resource, action })
// Deliberately out of the editor's order, with a resource the client does not know and chat.
const catalogue = [
  p('zeta_feature', 'read'),
  p('report', 'read'),
  p('chat', 'read'),
  p('ticket', 'read'),
  p('ticket', 'update'),
  p('alpha_feature', 'read'),
  p('dashboard', 'read'),
  p('organization', 'update'),
]

describe('permission groups', () => {
  test('the existing-role editor orders known resources first, others alphabetically after; chat is hidden', () => {
    const groups = permissionGroups(catalogue, 'existing')
    expect(groups.map((g) => [g.resource, g.title, g.whole])).toEqual([
      ['dashboard', 'Dashboard', false],
      ['ticket', 'Tickets', false],
      ['organization', 'Settings', true],
      ['report', 'Reports', true],
      ['alpha_feature', 'alpha_feature', false],
      ['zeta_feature', 'zeta_feature', false],
    ])
  })

  test('the new-role editor keeps the catalogue order and labels fewer resources', () => {
    const groups = permissionGroups([...catalogue, p('sla_policy', 'read')], 'new')
    expect(groups.map((g) => g.title)).toEqual(['zeta_feature', 'Reports', 'Tickets', 'alpha_feature', 'Dashboard', 'Settings', 'sla_policy'])
  })

  test.each([
    [p('ticket', 'read'), 'View Tickets'],
    [p('ticket_status', 'delete'), 'Delete Ticket Status'],
    [p('sla_policy', 'create'), 'Create SLA Policies'],
    [p('contact', 'update'), 'Edit Contacts'],
    [p('agent', 'archive'), 'archive Agents'],
  ])('%o is labelled "%s"', (perm, label) => expect(permissionLabel(perm, 'existing')).toBe(label))

  test('select all adds and removes only its group; hidden ids the role holds stay', () => {
    const [, tickets] = permissionGroups(catalogue, 'existing')
    if (!tickets) throw new Error('no ticket group')
    const held = new Set(['chat:read', 'ticket:read'])
    expect(groupChecked(tickets, held)).toBe(false)
    const on = toggleGroup(tickets, held, true)
    expect([...on].sort()).toEqual(['chat:read', 'ticket:read', 'ticket:update'])
    expect(groupChecked(tickets, on)).toBe(true)
    expect([...toggleGroup(tickets, on, false)]).toEqual(['chat:read'])
    expect(groupChecked({ ...tickets, permissions: [] }, on)).toBe(false)
  })
})
