import { Badge, Button, Group, ScrollArea, Text, Title, UnstyledButton } from '@mantine/core'
import { navigate } from '../../api'
import { useT } from '../../i18n/language'
import { UserText } from '../../i18n/user-text'
import { ageText, cappedCount, type NotificationEntry } from '../model/entry'
import { notificationCentre } from '../notification-centre'

function Row({ entry, nickname, now, onClose }: { entry: NotificationEntry; nickname: string; now: number; onClose: () => void }) {
  const t = useT()
  const open = () => {
    notificationCentre.markRead(entry.id, nickname)
    onClose()
    if (entry.ticketId) void navigate(`/${nickname}/tickets/${entry.ticketId}`)
  }
  return (
    <li>
      <UnstyledButton className="notification-row" data-unread={entry.read ? undefined : true} onClick={open}>
        {entry.read ? (
          <span className="notification-dot-space" />
        ) : (
          <span className={`notification-dot ${entry.type}`} aria-label={t('bell.unread')} role="img" />
        )}
        <Text size="sm" fw={entry.read ? 400 : 700} className="notification-title" truncate>
          <UserText>{entry.title}</UserText>
        </Text>
        <Text size="xs" c="dimmed" className="notification-age">
          {ageText(entry.createdAt, now)}
        </Text>
        {entry.body ? (
          <Text size="xs" c="dimmed" lineClamp={2} className="notification-body">
            <UserText>{entry.body}</UserText>
          </Text>
        ) : null}
      </UnstyledButton>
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
  const t = useT()
  return (
    <section className="notification-list">
      <Group justify="space-between" wrap="nowrap" px="sm" py="xs" className="notification-head">
        <Title order={2} size="h5">
          {t('bell.title')}{' '}
          {unread > 0 ? (
            <Badge size="sm" color="red.8" variant="filled" component="span">
              {cappedCount(unread, 99)}
            </Badge>
          ) : null}
        </Title>
        <Group gap={4} wrap="nowrap">
          <Button
            size="compact-sm"
            variant="subtle"
            title={t('bell.readAllTitle')}
            disabled={unread === 0}
            onClick={() => notificationCentre.markAllRead(nickname)}
          >
            {t('bell.readAll')}
          </Button>
          <Button
            size="compact-sm"
            variant="subtle"
            color="red.8"
            title={t('bell.clearAllTitle')}
            disabled={entries.length === 0}
            onClick={() => notificationCentre.clearAll(nickname)}
          >
            {t('bell.clearAll')}
          </Button>
        </Group>
      </Group>
      {entries.length === 0 ? (
        <Text size="sm" c="dimmed" p="md" className="notification-empty">
          {t('bell.empty')}
        </Text>
      ) : (
        <ScrollArea.Autosize mah={380} type="auto">
          <ul className="notification-rows">
            {entries.map((entry) => (
              <Row key={entry.id} entry={entry} nickname={nickname} now={now} onClose={onClose} />
            ))}
          </ul>
        </ScrollArea.Autosize>
      )}
    </section>
  )
}
