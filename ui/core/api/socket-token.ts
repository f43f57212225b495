import { belongsToAnotherWorkspace } from './jwt'
import { currentWorkspaceId } from './route'
import { accessToken, workspaceToken } from './tokens'

export function socketToken(): string {
  const scoped = workspaceToken()
  const current = currentWorkspaceId()
  if (scoped && !(current && belongsToAnotherWorkspace(scoped, current))) return scoped
  return accessToken() ?? ''
}
