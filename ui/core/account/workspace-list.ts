import type { WorkspaceRecord } from '../api'
import { accountApi } from './account-api'

function isRecord(value: unknown): value is WorkspaceRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

// The list comes as the body itself, as `data`, or (after creating one) as a single record in `data`.
export function workspacesIn(body: unknown): WorkspaceRecord[] {
  const data = isRecord(body) ? body['data'] : body
  if (Array.isArray(data)) return data.filter(isRecord)
  if (isRecord(data)) return [data]
  return []
}

// Null when the answer could not be read: callers treat that like an empty list.
export async function listWorkspaces(): Promise<WorkspaceRecord[] | null> {
  try {
    const response = await accountApi.workspaces()
    if (!response.ok) return null
    return workspacesIn(await response.json())
  } catch {
    return null
  }
}
