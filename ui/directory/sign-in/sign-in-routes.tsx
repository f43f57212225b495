import type { RouteObject } from 'react-router'

// Each page loads with its own route so the first workspace screen carries none of them.
export const signInRoutes: RouteObject[] = [
  { index: true, lazy: async () => ({ Component: (await import('./entry-page')).EntryPage }) },
  { path: 'login', lazy: async () => ({ Component: (await import('./login-page')).LoginPage }) },
  { path: 'auth/callback', lazy: async () => ({ Component: (await import('./callback-page')).CallbackPage }) },
]
