import { useEffect } from 'react'
import { Outlet } from 'react-router'
import { applyLanguage, applyTheme, interceptExternalLinks, UpdateBanner, useDocumentTitle } from '../core'
import { deepLinks } from '../directory'

export function RootLayout() {
  useDocumentTitle()
  useEffect(() => {
    applyLanguage()
    applyTheme()
    // Sign-in callbacks can arrive on any page, at launch or while running.
    void deepLinks.start()
    return interceptExternalLinks()
  }, [])
  return (
    <div className="app-root">
      <UpdateBanner />
      <div className="app-page">
        <Outlet />
      </div>
    </div>
  )
}
