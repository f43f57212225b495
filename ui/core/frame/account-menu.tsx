import { useLocation } from 'react-router'
import { useCurrentUser, userOrClaims } from '../api'
import { signOut } from '../account'
import { displayInitial, displayName } from '../model/display-name'
import { ChromeSlot } from './chrome-places'
import { setThemeMode, useDarkMode } from './theme'
import { MenuLink } from './menu-link'
import { useMenu } from './use-menu'

export function AccountMenu({ nickname }: { nickname: string }) {
  useLocation() // the record is re-read on every navigation
  useCurrentUser()
  const user = userOrClaims()
  const dark = useDarkMode()
  const { open, close, buttonProps, menuProps } = useMenu()
  const name = displayName(user)
  const email = typeof user?.email === 'string' ? user.email : ''
  const avatar = typeof user?.avatar_url === 'string' ? user.avatar_url : ''
  return (
    <div className="account">
      <button type="button" className="rail-button avatar" aria-label={`Account: ${name}`} {...buttonProps}>
        {avatar ? <img src={avatar} alt="" /> : <span aria-hidden="true">{displayInitial(user)}</span>}
      </button>
      {open ? (
        <div className="menu account-menu" aria-label="Account" {...menuProps}>
          <div className="menu-header">
            <strong>{name}</strong>
            {email ? <small>{email}</small> : null}
          </div>
          <ChromeSlot place="check-in" nickname={nickname} />
          <MenuLink to={`/${nickname}/profile`} close={close}>
            Account
          </MenuLink>
          <button
            type="button"
            role="menuitemcheckbox"
            aria-checked={dark}
            className="menu-item"
            onClick={() => setThemeMode(dark ? 'light' : 'dark')}
          >
            Dark mode
            <span className={dark ? 'switch on' : 'switch'} aria-hidden="true" />
          </button>
          <button
            type="button"
            role="menuitem"
            className="menu-item"
            onClick={() => {
              close(false)
              void signOut()
            }}
          >
            Log out
          </button>
        </div>
      ) : null}
    </div>
  )
}
