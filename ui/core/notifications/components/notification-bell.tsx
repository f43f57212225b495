import { ActionIcon, Indicator, Popover } from '@mantine/core'
import { IconBell } from '@tabler/icons-react'
import { useState } from 'react'
import { useT } from '../../i18n/language'
import { cappedCount } from '../model/entry'
import { notificationCentre } from '../notification-centre'
import { useNotifications } from '../use-notifications'
import { NotificationList } from './notification-list'
import { ToastStack } from './toast-stack'
import './notifications.css'

// Fills the frame's bell place; the toast stack rides along so every workspace page has it.
export function NotificationBell({ nickname }: { nickname: string }) {
  const t = useT()
  const { entries, unread, toasts } = useNotifications()
  const [open, setOpen] = useState(false)
  const [openedAt, setOpenedAt] = useState(0)
  const toggle = () => {
    if (!open) {
      setOpenedAt(Date.now())
      void notificationCentre.load(nickname)
    }
    setOpen(!open)
  }
  return (
    <>
      <Indicator
        label={cappedCount(unread, 9)}
        disabled={unread === 0}
        size={18}
        color="red.8"
        offset={4}
        className="bell-indicator"
        classNames={{ indicator: 'bell-badge' }}
        withBorder
      >
        <Popover opened={open} onChange={setOpen} position="bottom-end" width={380} shadow="md" withinPortal trapFocus={false} closeOnEscape>
          <Popover.Target>
            <ActionIcon variant="default" size="lg" aria-label={t('bell.label')} onClick={toggle}>
              <IconBell size={18} aria-hidden="true" />
            </ActionIcon>
          </Popover.Target>
          <Popover.Dropdown p={0}>
            <NotificationList entries={entries} unread={unread} nickname={nickname} now={openedAt} onClose={() => setOpen(false)} />
          </Popover.Dropdown>
        </Popover>
      </Indicator>
      <ToastStack toasts={toasts} nickname={nickname} />
    </>
  )
}
