import { singleFlight } from '../query/single-flight'
import { validateMembership } from './membership'
import { currentWorkspaceNickname } from './route'
import { accessToken } from './tokens'
import { workspaceRecord, type WorkspaceRecord } from './workspace-records'

async function acquire(record: WorkspaceRecord, token: string): Promise<string | null> {
  try {
    const { status, body } = await validateMembership(record, token)
    if (status < 200 || status > 299) return null
    const issued = (body as Record<string, unknown> | null)?.['token']
    return typeof issued === 'string' && issued !== '' ? issued : null
  } catch {
    return null
  }
}

// Callers asking for the same workspace share one acquisition; another workspace gets its own.
const acquireOnce = singleFlight<[WorkspaceRecord, string], string | null>((record) => record.id, acquire)

export function obtainWorkspaceToken(access?: string | null, nickname?: string | null): Promise<string | null> {
  const name = nickname || currentWorkspaceNickname()
  const record = name ? workspaceRecord(name) : null
  const token = access || accessToken()
  if (!record?.server_url || !record.id || !token) return Promise.resolve(null)
  return acquireOnce(record, token)
}
