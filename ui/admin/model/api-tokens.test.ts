import { describe, expect, it } from 'vitest'
import { canonicalScopes, generationError, maskedText, permissionCell, pretickedScopes, tokenRow, unrecognisedScopes } from './api-tokens'
import type { ApiToken } from './integration'

const token = (over: Partial<ApiToken>): ApiToken => ({
  id: 't1',
  name: 'Backend',
  masked: 'qdk_0123456789ab_********',
  scopes_assigned: true,
  scopes: [],
  observed_scopes: [],
  created_at: '2026-01-01T00:00:00Z',
  last_used_at: null,
  revoked: false,
  ...over,
})

describe('pre-ticking the permission dialog', () => {
  it.each([
    [
      'assigned: its known scopes in catalogue order',
      token({ scopes: ['desk.tickets.write', 'custom.thing', 'desk.contacts.read'] }),
      ['desk.contacts.read', 'desk.tickets.write'],
    ],
    [
      'unassigned: the known observed scopes in catalogue order',
      token({
        scopes_assigned: false,
        scopes: null,
        observed_scopes: [
          { scope: 'desk.metadata.read', last_seen_at: '2026-01-02T00:00:00Z' },
          { scope: 'legacy.scope', last_seen_at: '2026-01-03T00:00:00Z' },
          { scope: 'desk.tickets.read', last_seen_at: '2026-01-01T00:00:00Z' },
        ],
      }),
      ['desk.tickets.read', 'desk.metadata.read'],
    ],
    ['unassigned without observations: nothing', token({ scopes_assigned: false, scopes: null }), []],
    [
      'assigned flag with a non-list: unassigned, observations used',
      token({ scopes: 'x' as unknown as string[], observed_scopes: [{ scope: 'desk.knowledge.read', last_seen_at: '' }] }),
      ['desk.knowledge.read'],
    ],
    [
      'assigned ignores observations',
      token({ scopes: ['desk.contacts.write'], observed_scopes: [{ scope: 'desk.tickets.read', last_seen_at: '' }] }),
      ['desk.contacts.write'],
    ],
  ])('%s', (_, t, expected) => {
    expect(pretickedScopes(t)).toEqual(expected)
  })

  it('saving sends canonical order and drops unrecognised scopes', () => {
    expect(canonicalScopes(['desk.metadata.read', 'x.y', 'desk.contacts.read', 'desk.contacts.read'])).toEqual([
      'desk.contacts.read',
      'desk.metadata.read',
    ])
    expect(unrecognisedScopes(token({ scopes: ['x.y', 'desk.tickets.read'] }))).toEqual(['x.y'])
  })
})

describe('the token table', () => {
  it.each([
    ['unassigned', token({ scopes_assigned: false, scopes: null }), { kind: 'unassigned' }],
    ['assigned with none', token({ scopes: [] }), { kind: 'none' }],
    [
      'more than three',
      token({ scopes: ['desk.contacts.read', 'desk.contacts.write', 'odd.one', 'desk.tickets.read', 'desk.tickets.write'] }),
      {
        kind: 'badges',
        shown: [
          { id: 'desk.contacts.read', known: true },
          { id: 'desk.contacts.write', known: true },
          { id: 'odd.one', known: false },
        ],
        more: 2,
        all: 'desk.contacts.read, desk.contacts.write, odd.one, desk.tickets.read, desk.tickets.write',
      },
    ],
  ])('permissions cell: %s', (_, t, expected) => {
    expect(permissionCell(t)).toEqual(expected)
  })

  it.each([
    [token({ revoked: true }), { status: 'revoked', actions: [] }],
    [token({ scopes_assigned: false, scopes: null }), { status: 'active', actions: ['assign', 'revoke'] }],
    [token({ scopes: ['desk.tickets.read'] }), { status: 'active', actions: ['edit', 'revoke'] }],
  ])('row status and actions %#', (t, expected) => {
    expect(tokenRow(t)).toEqual(expected)
  })

  it.each([
    ['qdk_0123456789ab_********', 'qdk_0123456789ab_********'],
    ['', '••••••••'],
    [undefined, '••••••••'],
  ])('masked display of %j', (masked, shown) => {
    expect(maskedText({ masked: masked as string })).toBe(shown)
  })

  it.each([
    ['  ', ['desk.tickets.read'], 'empty-name'],
    ['Backend', [], 'no-scope'],
    [' Backend ', ['desk.tickets.read'], null],
  ])('generation check of %j', (name, ticked, expected) => {
    expect(generationError(name, ticked)).toBe(expected)
  })
})
