import { Link, useLocation, useNavigate } from 'react-router'
import { breadcrumbs } from './breadcrumbs'
import { ChromeSlot } from './chrome-places'
import { showsBackArrow } from './areas'

export function FrameHeader({ nickname, onSearch }: { nickname: string; onSearch: () => void }) {
  const navigate = useNavigate()
  const { pathname, search } = useLocation()
  const crumbs = breadcrumbs(pathname, search)
  return (
    <header className="frame-header">
      {showsBackArrow(pathname) ? (
        <button type="button" className="icon-button" aria-label="Back" onClick={() => void navigate(-1)}>
          ←
        </button>
      ) : null}
      <nav aria-label="Breadcrumb" className="breadcrumbs">
        <ol>
          {crumbs.map((crumb) => (
            <li key={crumb.href ?? crumb.label}>
              {crumb.href ? <Link to={crumb.href}>{crumb.label}</Link> : <span aria-current="page">{crumb.label}</span>}
            </li>
          ))}
        </ol>
      </nav>
      <button type="button" className="search-button" title="Search (⌘K)" onClick={onSearch}>
        <span aria-hidden="true">⌕</span> Search…
      </button>
      <ChromeSlot place="notifications-bell" nickname={nickname} />
    </header>
  )
}
