import { navigate, saveWorkspaceRecord, type WorkspaceRecord } from '../../core'

export const ORGANIZATION_KEY = 'organization'

// Only a path on this site is followed: "//host", "/\\host" (browsers read the backslash as a
// slash) and "scheme:" addresses would leave it.
export function safeNext(next: string | null | undefined): string | null {
  return typeof next === 'string' && /^\/(?![/\\])/.test(next) ? next : null
}

// The query that hands a return path on to the next page, or nothing when there is none to keep.
export function nextQuery(next: string | null | undefined): string {
  const kept = safeNext(next)
  return kept ? `?${new URLSearchParams({ next: kept }).toString()}` : ''
}

export function dashboardPath(nickname: string): string {
  return `/${nickname}/dashboard`
}

export function openWorkspace(record: WorkspaceRecord, next?: string | null): Promise<void> {
  saveWorkspaceRecord(record)
  try {
    localStorage.setItem(ORGANIZATION_KEY, JSON.stringify(record))
  } catch {
    // The per-nickname record above is what routing needs.
  }
  return navigate(safeNext(next) ?? dashboardPath(record.nick_name))
}
