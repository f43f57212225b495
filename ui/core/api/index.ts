export { transport, type Transport } from './transport'
export { authUrl, appId, type RuntimeConfig } from './config'
export { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, WORKSPACE_TOKEN_KEY, USER_KEY, workspaceRecordKey } from './store'
export { cookieString, COOKIE_MAX_AGE } from './cookies'
export { tokenClaims, tokenWorkspace, belongsToAnotherWorkspace, type Claims } from './jwt'
export { workspaceRecord, saveWorkspaceRecord, requireWorkspaceRecord, ORGANIZATION_NOT_FOUND, type WorkspaceRecord } from './workspace-records'
export {
  tokens,
  accessToken,
  refreshToken,
  workspaceToken,
  saveTokens,
  saveWorkspaceToken,
  clearTokens,
  dropWorkspaceToken,
  type TokenPair,
} from './tokens'
export { AuthenticationError, TransientRefreshError, isAuthenticationError } from './errors'
export { currentPath, currentWorkspaceNickname, currentWorkspaceId } from './route'
export { setNavigator, navigate, type Navigator, type NavigateOptions } from './navigation'
export { redirectToSignIn } from './redirect'
export { refresh } from './refresh'
export { obtainWorkspaceToken } from './workspace-token'
export { validateMembership, validateWorkspaceMembership, type MembershipResult } from './membership'
export { authorizedRequest, targetWorkspaceId } from './authorized-request'
export { socketToken } from './socket-token'
export { accessTokenRequest, acceptJsonRequest, uploadRequest } from './direct-requests'
export { currentUser, setCurrentUser, subscribeUser, useCurrentUser, userOrClaims, type UserRecord } from './user-record'
export { op, json, form, file, type Operation, type OpArgs, type OpDecl, type QueryDecl, type QueryKey, type DirectKind } from './op'
export * from './operations'
export { operationTable, type OperationRow, type OperationTable } from './testing/operation-table'
export {
  recordRequests,
  RECORDED_NICKNAME,
  RECORDED_WORKSPACE_ID,
  RECORDED_ACCESS_TOKEN,
  RECORDED_WORKSPACE_TOKEN,
  type RequestRecorder,
  type SentRequest,
  type SentBodyKind,
} from './testing/request-recorder'
