export { accountRequest, type AccountRequestOptions } from './account-client'
export { accountApi } from './account-api'
export { listWorkspaces, workspacesIn } from './workspace-list'
export { signOut, registerSignOutStep, OAUTH_CLIENT_ID, type SignOutStep } from './sign-out'
