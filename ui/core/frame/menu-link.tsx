import type { ReactNode } from 'react'
import { useNavigate } from 'react-router'

// A menu row that closes its menu and goes to a page.
export function MenuLink({ to, close, children }: { to: string; close: () => void; children: ReactNode }) {
  const navigate = useNavigate()
  return (
    <button
      type="button"
      role="menuitem"
      className="menu-item"
      onClick={() => {
        close()
        void navigate(to)
      }}
    >
      {children}
    </button>
  )
}
