import type { RouteObject } from 'react-router'
import { ErrorPage } from './error-page'
import { RootLayout } from './root-layout'
import { StartPage } from './start-page'

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <RootLayout />,
    errorElement: <ErrorPage />,
    children: [{ index: true, element: <StartPage /> }],
  },
]
