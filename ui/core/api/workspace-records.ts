import { parseRecord, readKey, workspaceRecordKey, writeKey } from './store'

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
  return parseRecord<WorkspaceRecord>(readKey(workspaceRecordKey(nickname)))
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
