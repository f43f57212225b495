// The workspace's agents for choosers (first 200 of the directory).
import { agentsApi } from '../../admin'
import { answerOf, dataOf } from './service-call'

export interface DirectoryAgent {
  user_id: string
  name?: string
  username?: string
  email?: string
}

export async function agentDirectory(nick: string): Promise<DirectoryAgent[]> {
  const answer = await answerOf(() => agentsApi.list(nick, { page: 1, limit: 200 }))
  const data = dataOf<unknown>(answer)
  const items = Array.isArray(data) ? data : ((data as { items?: unknown[] } | undefined)?.items ?? [])
  return (items as Array<Record<string, unknown>>)
    .map((a) => ({
      user_id: String(a['user_id'] ?? a['id'] ?? ''),
      name: typeof a['name'] === 'string' ? a['name'] : undefined,
      username: typeof a['username'] === 'string' ? a['username'] : undefined,
      email: typeof a['email'] === 'string' ? a['email'] : undefined,
    }))
    .filter((a) => a.user_id)
}
