import { NavLink, useLocation } from 'react-router'
import type { WorkspaceRecord } from '../api'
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
  const { pathname } = useLocation()
  const active = activeEntryKey(pathname)
  const entries = visibleEntries(permissions.kind === 'ready' ? permissions.set : null)
  return (
    <aside className="rail">
      <WorkspaceSwitcher nickname={nickname} workspaces={workspaces} />
      <nav aria-label="Main" data-permissions={permissions.kind}>
        <ul className="rail-entries">
          {entries.map((entry) => (
            <li key={entry.key}>
              <NavLink
                to={`/${nickname}${entry.path}`}
                className={entry.key === active ? 'rail-entry active' : 'rail-entry'}
                aria-current={entry.key === active ? 'page' : undefined}
              >
                <span className="rail-glyph" aria-hidden="true">
                  <entry.icon size={22} stroke={1.6} />
                </span>
                <span>{railLabel(entry)}</span>
              </NavLink>
            </li>
          ))}
        </ul>
      </nav>
      <AccountMenu nickname={nickname} />
    </aside>
  )
}
