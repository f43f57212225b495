import { useCallback, useState } from 'react'
import { Outlet, useParams } from 'react-router'
import type { WorkspaceRecord } from '../api'
import { listWorkspaces } from '../account'
import { useT } from '../i18n/language'
import { ConfirmHost } from './confirm'
import { FrameHeader } from './frame-header'
import { OfflineBanner } from './offline-banner'
import { Rail } from './rail'
import { SearchPalette } from './search/search-palette'
import { useFrameLifecycle } from './use-frame-lifecycle'
import { usePermissions } from './use-permissions'
import { useWebSessionCheck } from './web-session-check'
import './frame.css'

// Rail, header and banner stay put; only the content under them scrolls.
export function WorkspaceFrame() {
  const t = useT()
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
        {t('frame.skip')}
      </a>
      <Rail nickname={nickname} workspaces={workspaces} permissions={permissions} />
      <div className="frame-body">
        <FrameHeader nickname={nickname} onSearch={() => setSearching(true)} />
        <OfflineBanner />
        <main id="frame-content" className="frame-content" tabIndex={-1}>
          <Outlet />
        </main>
      </div>
      <SearchPalette nickname={nickname || null} open={searching} onClose={() => setSearching(false)} />
      <ConfirmHost />
    </div>
  )
}
