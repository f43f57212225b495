import { currentWorkspaceNickname, navigate, socketToken, transport, workspaceRecord } from '../api'
import { invoke, listen, platformKind, type HostEvent } from '../host'

export interface PendingLink {
  ticketId?: string
  organizationId?: string
  notificationId?: string
}

function workspaceNicknameById(id: string | undefined): string | null {
  if (!id || typeof localStorage === 'undefined') return null
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i)
    if (!key?.endsWith('_organization')) continue
    const record = workspaceRecord(key.slice(0, -'_organization'.length))
    if (record?.id === id) return record.nick_name
  }
  return null
}

export function routeLink(link: PendingLink | null | undefined): void {
  if (!link?.ticketId) return
  const nickname = workspaceNicknameById(link.organizationId) ?? currentWorkspaceNickname()
  if (!nickname) return
  const record = workspaceRecord(nickname)
  const bearer = socketToken()
  if (link.notificationId && record?.server_url && bearer) {
    void transport
      .fetch(`${record.server_url}/api/notifications/${encodeURIComponent(link.notificationId)}/read`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${bearer}` },
      })
      .catch(() => undefined)
  }
  void navigate(`/${nickname}/tickets/${link.ticketId}`)
}

// Phones and tablets only: on the desktop and in a browser there is no push message to tap.
export async function startTapRouting(): Promise<void> {
  const kind = platformKind()
  if (kind !== 'iOS' && kind !== 'Android') return
  try {
    await listen('notificationTapped', (e: HostEvent) => routeLink(e.payload as PendingLink | null))
    const { link } = await invoke<{ link?: PendingLink | null }>('plugin:push|take_pending_link')
    routeLink(link)
  } catch (err) {
    console.warn('[push] notification tap routing unavailable:', err)
  }
}
