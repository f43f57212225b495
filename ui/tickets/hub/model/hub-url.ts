/** The hub's address on the service at `serverUrl`; `lastSeq` asks for what was missed since. */
export function hubUrl(serverUrl: string, token: string, workspaceId: string, lastSeq: number | null): string {
  const secure = serverUrl.startsWith('https')
  const host = serverUrl.replace(/^https?:\/\//, '').replace(/\/+$/, '')
  const resume = lastSeq === null ? '' : `&last_seq=${lastSeq}`
  return `${secure ? 'wss' : 'ws'}://${host}/api/tickets/ws?token=${encodeURIComponent(token)}&organization_id=${encodeURIComponent(workspaceId)}${resume}`
}
