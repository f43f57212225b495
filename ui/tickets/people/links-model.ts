// Rules of linked work: which links put a ticket in a project or lock its status, and the
// hand-off's title limits.
import type { TicketLink } from '../model/people-and-links'

export const PROJECTS_APP = 'quelt-projects'
export const HAND_OFF_TITLE = { min: 2, max: 500 } as const

function isProjectIssue(link: TicketLink): boolean {
  return link.remote_app === PROJECTS_APP && link.remote_type === 'issue'
}

function finished(status: string | null | undefined): boolean {
  const s = (status ?? '').trim().toLowerCase()
  return s === 'done' || s === 'closed'
}

export function inProject(links: readonly TicketLink[]): boolean {
  return links.some(isProjectIssue)
}

/** The ref of the linked issue that locks the status control, or null. */
export function lockingRef(links: readonly TicketLink[]): string | null {
  return links.find((l) => isProjectIssue(l) && !finished(l.remote_status))?.remote_ref ?? null
}

export function appName(remoteApp: string): string {
  if (remoteApp === PROJECTS_APP) return 'QueltProjects'
  if (remoteApp === 'quelt-desk') return 'QueltDesk'
  return remoteApp
}

export function linkStatusColor(status: string | null | undefined): 'green' | 'blue' | 'gray' {
  const s = (status ?? '').trim().toLowerCase()
  if (s === 'done' || s === 'closed') return 'green'
  if (s === 'in_progress' || s === 'ready_for_qa' || s === 'in_review') return 'blue'
  return 'gray'
}

export function linkStatusText(status: string | null | undefined): string {
  const s = (status ?? '').replace(/_/g, ' ')
  return s === '' ? 'unknown' : s
}

/** The hint under the bug title: a message key, or null when the title fits. */
export function handOffTitleHint(title: string): 'wf.handoff.titleShort' | 'wf.handoff.titleLong' | null {
  const n = [...title.trim()].length
  if (n === 1) return 'wf.handoff.titleShort'
  if (n > HAND_OFF_TITLE.max) return 'wf.handoff.titleLong'
  return null
}

export function canPassToProject(s: { submitting: boolean; loading: boolean; projectId: string | null; title: string }): boolean {
  const n = [...s.title.trim()].length
  return !s.submitting && !s.loading && !!s.projectId && n >= HAND_OFF_TITLE.min && n <= HAND_OFF_TITLE.max
}

/** The notice of live details that are not live: a message key by reason and status. */
export function liveNotice(reason: string | undefined, httpStatus: number): string {
  if (reason === 'connect_client_not_configured') return 'wf.links.notice.notConfigured'
  if (reason === 'not_granted') return 'wf.links.notice.notGranted'
  if (reason === 'remote_not_found') return 'wf.links.notice.notFound'
  return httpStatus === 0 ? 'wf.links.notice.unreachableShort' : 'wf.links.notice.unreachable'
}
