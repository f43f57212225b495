import { useMemo } from 'react'
import { createBrowserRouter, RouterProvider } from 'react-router'
import { interceptExternalLinks, setNavigator } from '../core'
import { AppProviders } from './providers'
import { routes } from './routes'
import { wireLiveUpdates } from './live-wiring'
import { wireSearch } from './search-wiring'

wireSearch()
wireLiveUpdates()
// From the start: a link clicked while the first screen is still loading leaves the app too.
interceptExternalLinks()

export function App() {
  const router = useMemo(() => {
    const created = createBrowserRouter(routes)
    setNavigator((path, options) => created.navigate(path, options))
    return created
  }, [])
  return (
    <AppProviders>
      <RouterProvider router={router} />
    </AppProviders>
  )
}
