import { expireCookie, writeCookie } from './cookies'
import { ACCESS_TOKEN_KEY, readKey, REFRESH_TOKEN_KEY, removeKey, USER_KEY, WORKSPACE_TOKEN_KEY, writeKey } from './store'

export interface TokenPair {
  access_token: string
  refresh_token: string
}

export function accessToken(): string | null {
  return readKey(ACCESS_TOKEN_KEY) || null
}

export function refreshToken(): string | null {
  return readKey(REFRESH_TOKEN_KEY) || null
}

export function workspaceToken(): string | null {
  return readKey(WORKSPACE_TOKEN_KEY) || null
}

export function tokens(): TokenPair | null {
  const access = accessToken()
  const refresh = refreshToken()
  return access && refresh ? { access_token: access, refresh_token: refresh } : null
}

export function saveTokens(access: string, refresh: string): void {
  writeKey(ACCESS_TOKEN_KEY, access)
  writeKey(REFRESH_TOKEN_KEY, refresh)
  writeCookie(ACCESS_TOKEN_KEY, access)
  writeCookie(REFRESH_TOKEN_KEY, refresh)
}

export function saveWorkspaceToken(token: string): void {
  writeKey(WORKSPACE_TOKEN_KEY, token)
  writeCookie(WORKSPACE_TOKEN_KEY, token)
}

export function dropWorkspaceToken(): void {
  removeKey(WORKSPACE_TOKEN_KEY)
  expireCookie(WORKSPACE_TOKEN_KEY)
}

export function clearTokens(): void {
  for (const key of [ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, WORKSPACE_TOKEN_KEY, USER_KEY]) removeKey(key)
  for (const key of [ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, WORKSPACE_TOKEN_KEY]) expireCookie(key)
}
