import { useEffect } from 'react'
import { Outlet } from 'react-router'
import { applyLanguage, applyTheme, ErrorPage, UpdateBanner, useDocumentTitle } from '../core'
import { deepLinks } from '../directory'

// The entry document paints a static shell before any script runs; the first screen (or the
// error page) replaces it once its code has arrived.
export function useBootShellGone() {
  useEffect(() => document.getElementById('boot-shell')?.remove(), [])
}

export function RootError() {
  useBootShellGone()
  return <ErrorPage />
}

export function RootLayout() {
  useDocumentTitle()
  useBootShellGone()
  useEffect(() => {
    void applyLanguage()
    applyTheme()
    // Sign-in callbacks can arrive on any page, at launch or while running.
    void deepLinks.start()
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
