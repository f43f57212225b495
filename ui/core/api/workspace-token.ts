import { validateMembership } from './membership'
import { currentWorkspaceNickname } from './route'
import { accessToken } from './tokens'
import { workspaceRecord } from './workspace-records'

let inFlight: Promise<string | null> | null = null

async function acquire(given?: string | null, nickname?: string | null): Promise<string | null> {
  const name = nickname || currentWorkspaceNickname()
  if (!name) return null
  const record = workspaceRecord(name)
  if (!record?.server_url || !record.id) return null
  const token = given || accessToken()
  if (!token) return null
  try {
    const { status, body } = await validateMembership(record, token)
    if (status < 200 || status > 299) return null
    const issued = (body as Record<string, unknown> | null)?.['token']
    return typeof issued === 'string' && issued !== '' ? issued : null
  } catch {
    return null
  }
}

// One acquisition for the whole interface: callers that arrive meanwhile share its result,
// whatever arguments they gave.
export function obtainWorkspaceToken(access?: string | null, nickname?: string | null): Promise<string | null> {
  if (!inFlight) {
    inFlight = acquire(access, nickname).finally(() => {
      inFlight = null
    })
  }
  return inFlight
}
