import { useMemo } from 'react'
import { createBrowserRouter, RouterProvider } from 'react-router'
import { setNavigator } from '../core'
import { AppProviders } from './providers'
import { routes } from './routes'
import { wireLiveUpdates } from './live-wiring'
import { wireSearch } from './search-wiring'

wireSearch()
wireLiveUpdates()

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
