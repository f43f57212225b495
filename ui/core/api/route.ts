import { workspaceRecord } from './workspace-records'

export function currentPath(): string {
  return typeof location === 'undefined' ? '/' : location.pathname
}

// Every workspace route starts with the workspace nickname.
export function currentWorkspaceNickname(): string | null {
  const first = currentPath()
    .split('/')
    .find((segment) => segment !== '')
  if (!first) return null
  try {
    return decodeURIComponent(first)
  } catch {
    return first
  }
}

export function currentWorkspaceId(): string | null {
  const nickname = currentWorkspaceNickname()
  return (nickname && workspaceRecord(nickname)?.id) || null
}
