import { describe, expect, test } from 'vitest'
import type { TicketLink } from '../model/people-and-links'
import { canPassToProject, handOffTitleHint, inProject, liveNotice, lockingRef } from './links-model'

const link = (over: Partial<TicketLink>): TicketLink => ({
  id: 'l',
  remote_app: 'quelt-projects',
  remote_type: 'issue',
  remote_ref: 'WEB-1',
  remote_status: 'open',
  remote_updated_at: '',
  ...over,
})

describe('lock rule from link statuses', () => {
  test.each([
    ['an open project issue locks', [link({})], true, 'WEB-1'],
    ['Done in any case and spacing does not lock', [link({ remote_status: '  Done ' })], true, null],
    ['closed does not lock', [link({ remote_status: 'CLOSED' })], true, null],
    ['in review locks', [link({ remote_status: 'in_review' })], true, 'WEB-1'],
    ['another app neither locks nor counts', [link({ remote_app: 'crm' })], false, null],
    ['another type neither locks nor counts', [link({ remote_type: 'epic' })], false, null],
    ['one open among finished ones locks', [link({ remote_status: 'done' }), link({ remote_ref: 'WEB-2', remote_status: '' })], true, 'WEB-2'],
    ['no links', [], false, null],
  ])('%s', (_name, links, project, ref) => {
    expect(inProject(links)).toBe(project)
    expect(lockingRef(links)).toBe(ref)
  })
})

describe('hand-off title limits', () => {
  const base = { submitting: false, loading: false, projectId: 'p' }
  test.each([
    ['', null, false],
    ['x', 'wf.handoff.titleShort', false],
    ['  x  ', 'wf.handoff.titleShort', false],
    ['ok', null, true],
    ['y'.repeat(500), null, true],
    ['y'.repeat(501), 'wf.handoff.titleLong', false],
    ['😀😀', null, true],
  ])('%j', (title, hint, enabled) => {
    expect(handOffTitleHint(title)).toBe(hint)
    expect(canPassToProject({ ...base, title })).toBe(enabled)
  })
  test('no project, loading or submitting disables', () => {
    expect(canPassToProject({ ...base, projectId: null, title: 'fine' })).toBe(false)
    expect(canPassToProject({ ...base, loading: true, title: 'fine' })).toBe(false)
    expect(canPassToProject({ ...base, submitting: true, title: 'fine' })).toBe(false)
  })
})

test.each([
  ['connect_client_not_configured', 200, 'wf.links.notice.notConfigured'],
  ['not_granted', 200, 'wf.links.notice.notGranted'],
  ['remote_not_found', 200, 'wf.links.notice.notFound'],
  ['remote_unavailable', 200, 'wf.links.notice.unreachable'],
  [undefined, 0, 'wf.links.notice.unreachableShort'],
])('live notice for %s', (reason, status, key) => {
  expect(liveNotice(reason, status)).toBe(key)
})
