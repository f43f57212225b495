import { navigate } from '../../api'
import { ageText, cappedCount, type NotificationEntry } from '../model/entry'
import { notificationCentre } from '../notification-centre'

export const LIST_TITLE = 'Notifications'
export const EMPTY_TEXT = "You're all caught up"

function Row({ entry, nickname, now, onClose }: { entry: NotificationEntry; nickname: string; now: number; onClose: () => void }) {
  const open = () => {
    notificationCentre.markRead(entry.id, nickname)
    onClose()
    if (entry.ticketId) void navigate(`/${nickname}/tickets/${entry.ticketId}`)
  }
  return (
    <li>
      <button type="button" className={`notification-row${entry.read ? '' : ' unread'}`} onClick={open}>
        {entry.read ? null : <span className={`notification-dot ${entry.type}`} aria-label="Unread" />}
        <span className="notification-title">{entry.title}</span>
        <span className="notification-age">{ageText(entry.createdAt, now)}</span>
        {entry.body ? <span className="notification-body">{entry.body}</span> : null}
      </button>
    </li>
  )
}

export function NotificationList({
  entries,
  unread,
  nickname,
  now,
  onClose,
}: {
  entries: readonly NotificationEntry[]
  unread: number
  nickname: string
  /** When the list was opened: ages are shown as of then. */
  now: number
  onClose: () => void
}) {
  return (
    <section className="notification-list" role="dialog" aria-label={LIST_TITLE}>
      <header>
        <h2>
          {LIST_TITLE} {unread > 0 ? <span className="badge">{cappedCount(unread, 99)}</span> : null}
        </h2>
        <button type="button" title="Mark all as read" disabled={unread === 0} onClick={() => notificationCentre.markAllRead(nickname)}>
          Read all
        </button>
        <button type="button" title="Clear all notifications" disabled={entries.length === 0} onClick={() => notificationCentre.clearAll(nickname)}>
          Clear all
        </button>
      </header>
      {entries.length === 0 ? (
        <p className="notification-empty">{EMPTY_TEXT}</p>
      ) : (
        <ul>
          {entries.map((entry) => (
            <Row key={entry.id} entry={entry} nickname={nickname} now={now} onClose={onClose} />
          ))}
        </ul>
      )}
    </section>
  )
}
