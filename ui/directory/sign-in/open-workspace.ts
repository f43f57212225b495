import { navigate, saveWorkspaceRecord, type WorkspaceRecord } from '../../core'

export const ORGANIZATION_KEY = 'organization'

// Only a path on this site is followed: "//host" and "scheme:" addresses would leave it.
export function safeNext(next: string | null | undefined): string | null {
  return typeof next === 'string' && next.startsWith('/') && !next.startsWith('//') ? next : null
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
