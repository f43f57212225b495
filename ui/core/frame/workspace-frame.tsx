import { useCallback, useState } from 'react'
import { Outlet, useParams } from 'react-router'
import type { WorkspaceRecord } from '../api'
import { listWorkspaces } from '../account'
import { ConfirmHost } from './confirm'
import { FrameHeader } from './frame-header'
import { Rail } from './rail'
import { SearchPalette } from './search/search-palette'
import { useFrameLifecycle } from './use-frame-lifecycle'
import { usePermissions } from './use-permissions'
import { useWebSessionCheck } from './web-session-check'
import './frame.css'

export function WorkspaceFrame() {
  const { nickname = '' } = useParams()
  const [workspaces, setWorkspaces] = useState<WorkspaceRecord[]>([])
  const [searching, setSearching] = useState(false)
  const permissions = usePermissions(nickname)
  // The switcher's list is read when the frame first opens, not on every workspace change.
  const loadSwitcher = useCallback(() => {
    void listWorkspaces().then((list) => setWorkspaces(list ?? []))
  }, [])
  const toggleSearch = useCallback(() => setSearching((open) => !open), [])
  useFrameLifecycle(nickname, loadSwitcher, toggleSearch)
  useWebSessionCheck()
  return (
    <div className="frame">
      <a className="skip-link" href="#frame-content">
        Skip to content
      </a>
      <Rail nickname={nickname} workspaces={workspaces} permissions={permissions} />
      <div className="frame-body">
        <FrameHeader nickname={nickname} onSearch={() => setSearching(true)} />
        <main id="frame-content" className="frame-content" tabIndex={-1}>
          <Outlet />
        </main>
      </div>
      <SearchPalette nickname={nickname || null} open={searching} onClose={() => setSearching(false)} />
      <ConfirmHost />
    </div>
  )
}
