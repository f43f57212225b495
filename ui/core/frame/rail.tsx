import { Stack, Text, UnstyledButton } from '@mantine/core'
import { NavLink, useLocation } from 'react-router'
import type { WorkspaceRecord } from '../api'
import { useT } from '../i18n/language'
import { AccountMenu } from './account-menu'
import { activeEntryKey, railLabel, visibleEntries } from './areas'
import type { PermissionState } from './use-permissions'
import { WorkspaceSwitcher } from './workspace-switcher'

interface RailProps {
  nickname: string
  workspaces: readonly WorkspaceRecord[]
  permissions: PermissionState
}

export function Rail({ nickname, workspaces, permissions }: RailProps) {
  const t = useT()
  const { pathname } = useLocation()
  const active = activeEntryKey(pathname)
  const entries = visibleEntries(permissions.kind === 'ready' ? permissions.set : null)
  return (
    <aside className="rail">
      <WorkspaceSwitcher nickname={nickname} workspaces={workspaces} />
      <nav aria-label={t('frame.main')} data-permissions={permissions.kind} className="rail-nav">
        <Stack gap={4} component="ul" className="rail-entries">
          {entries.map((entry) => {
            const label = railLabel(entry)
            const current = entry.key === active
            return (
              <li key={entry.key}>
                <UnstyledButton
                  component={NavLink}
                  to={`/${nickname}${entry.path}`}
                  className="rail-entry"
                  data-active={current || undefined}
                  aria-current={current ? 'page' : undefined}
                >
                  <span className="rail-glyph" aria-hidden="true">
                    <entry.icon size={22} stroke={1.7} />
                  </span>
                  <Text component="span" size="xs" className="rail-label">
                    {label}
                  </Text>
                </UnstyledButton>
              </li>
            )
          })}
        </Stack>
      </nav>
      <AccountMenu nickname={nickname} />
    </aside>
  )
}
