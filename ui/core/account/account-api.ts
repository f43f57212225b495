import { appId } from '../api'
import { accountRequest, type AccountRequestOptions } from './account-client'

type Body = Record<string, unknown>

function get(path: string): Promise<Response> {
  return accountRequest(path)
}

function withJson(method: string, path: string, body?: Body): Promise<Response> {
  return accountRequest(path, body === undefined ? { method } : { method, body: JSON.stringify(body) })
}

function withFile(path: string, field: string, file: Blob, fileName?: string): Promise<Response> {
  const data = new FormData()
  if (fileName === undefined) data.append(field, file)
  else data.append(field, file, fileName)
  return accountRequest(path, { method: 'POST', body: data })
}

// One function per call to the authentication server; each returns the raw answer.
export const accountApi = {
  register: (body: Body) => withJson('POST', '/api/auth/register', body),
  resendCode: (userId: string) => withJson('POST', '/api/auth/resend-otp', { user_id: userId, purpose: 'signin' }),
  changeUnverifiedEmail: (body: { user_id: string; password: string; new_email: string }) =>
    withJson('POST', '/api/auth/change-unverified-email', body),
  verifyCode: (body: { user_id: string; email: string; otp: string; type: string }) => withJson('POST', '/api/auth/verify-otp', body),
  forgotPassword: (email: string) => withJson('POST', '/api/auth/forgot-password', { email }),
  resetPassword: (body: { otp: string; new_password: string; email?: string; user_id?: string }) =>
    withJson('POST', '/api/auth/reset-password', body),
  currentUser: () => get('/api/auth/user'),
  profile: (options?: AccountRequestOptions) => accountRequest('/api/auth/profile', {}, options),
  updateProfile: (body: Body) => withJson('PUT', '/api/auth/profile', body),
  updateEmail: (email: string) => withJson('PUT', '/api/auth/update-email', { email }),
  changePassword: (body: Body) => withJson('PUT', '/api/auth/change-password', body),
  uploadAvatar: (file: Blob) => withFile('/api/auth/profile/avatar', 'avatar', file),
  removeAvatar: () => withJson('DELETE', '/api/auth/profile/avatar'),
  deleteAccount: (body: Body) => withJson('DELETE', '/api/auth/account', body),
  workspaces: () => get(`/api/organization/app/${appId()}`),
  createWorkspace: (body: Body) => withJson('POST', '/api/organization/create', body),
  uploadWorkspaceLogo: (workspaceId: string, file: Blob) => withFile(`/api/organization/${workspaceId}/logo`, 'file', file, 'logo.jpg'),
  removeWorkspaceLogo: (workspaceId: string) => withJson('DELETE', `/api/organization/${workspaceId}/logo`),
  countriesForSignUp: () => get('/api/country/validate_phone'),
  countriesForAddresses: () => get('/api/country/address_phone_filter'),
  attributesOfType: (type: number) => get(`/api/attribute/type?type=${encodeURIComponent(String(type))}`),
}
