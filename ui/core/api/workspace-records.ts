import { readKey, workspaceRecordKey, writeKey } from './store'

export interface WorkspaceRecord {
  id: string
  nick_name: string
  name: string
  server_url: string
  logo_url?: string
  [k: string]: unknown
}

export const ORGANIZATION_NOT_FOUND = 'Organization not found'

export function workspaceRecord(nickname: string): WorkspaceRecord | null {
  if (!nickname) return null
  const text = readKey(workspaceRecordKey(nickname))
  if (!text) return null
  try {
    const value: unknown = JSON.parse(text)
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as WorkspaceRecord) : null
  } catch {
    return null
  }
}

export function saveWorkspaceRecord(record: WorkspaceRecord): void {
  writeKey(workspaceRecordKey(record.nick_name), JSON.stringify(record))
}

// Operations call this before building any request.
export function requireWorkspaceRecord(nickname: string): WorkspaceRecord {
  const record = workspaceRecord(nickname)
  if (!record) throw new Error(ORGANIZATION_NOT_FOUND)
  return record
}
