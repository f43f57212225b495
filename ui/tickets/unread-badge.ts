// The user's unread tickets in the window title and the tray tooltip: whenever the counts of the
// open workspace arrive, and fetched on entering a workspace so the figure is there before the inbox.
import { currentWorkspaceNickname, onWorkspaceEntry, queryClient, setUnreadCount } from '../core'
import { AREA, countsKey, fetchCounts } from './api/queries'
import { readCounts } from './model/inbox-rules'
import type { TicketCounts } from './model/ticket'

let started = false

export function startUnreadBadge(client = queryClient): void {
  if (started) return
  started = true
  client.getQueryCache().subscribe((event) => {
    if (event.type !== 'updated' || event.action.type !== 'success') return
    const [workspace, area, operation] = event.query.queryKey as unknown[]
    if (area !== AREA || operation !== 'counts' || workspace !== currentWorkspaceNickname()) return
    void setUnreadCount(readCounts(event.query.state.data as TicketCounts).Unread)
  })
  onWorkspaceEntry(({ nickname }) => {
    void client.prefetchQuery({ queryKey: countsKey(nickname), queryFn: () => fetchCounts(nickname) })
  })
}
