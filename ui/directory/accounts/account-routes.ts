import type { RouteObject } from 'react-router'

// Pages for people without an account, a confirmed address or a workspace; each loads on its own.
export const accountRoutes: RouteObject[] = [
  { path: 'signup', lazy: async () => ({ Component: (await import('./signup-page')).SignUpPage }) },
  { path: 'otp', lazy: async () => ({ Component: (await import('./otp-page')).OtpPage }) },
  { path: 'forgot-password', lazy: async () => ({ Component: (await import('./recovery-pages')).ForgotPasswordPage }) },
  { path: 'reset-password', lazy: async () => ({ Component: (await import('./recovery-pages')).ResetPasswordPage }) },
  { path: 'organization/create', lazy: async () => ({ Component: (await import('./create-workspace-page')).CreateWorkspacePage }) },
]
