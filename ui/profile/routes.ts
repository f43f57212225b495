import type { RouteObject } from 'react-router'

const prefs = async () => import('./components/preference-pages')
const help = async () => import('./components/help-pages')

export const profileRoutes: RouteObject[] = [
  { path: 'profile', lazy: async () => ({ Component: (await import('./components/profile-hub')).ProfileHub }) },
  { path: 'profile/edit-profile', lazy: async () => ({ Component: (await import('./components/edit-profile-page')).EditProfilePage }) },
  { path: 'profile/change-avatar', lazy: async () => ({ Component: (await import('./components/change-avatar-page')).ChangeAvatarPage }) },
  { path: 'profile/change-password', lazy: async () => ({ Component: (await import('./components/change-password-page')).ChangePasswordPage }) },
  { path: 'profile/delete-account', lazy: async () => ({ Component: (await import('./components/delete-account-page')).DeleteAccountPage }) },
  { path: 'profile/language', lazy: async () => ({ Component: (await prefs()).LanguagePage }) },
  { path: 'profile/notifications', lazy: async () => ({ Component: (await prefs()).NotificationsPage }) },
  { path: 'account', lazy: async () => ({ Component: (await import('./components/account-page')).AccountPage }) },
  { path: 'help-support', lazy: async () => ({ Component: (await help()).HelpSupportPage }) },
  { path: 'contact-us', lazy: async () => ({ Component: (await help()).ContactUsPage }) },
]

export const publicRoutes: RouteObject[] = [{ path: 'contact', lazy: async () => ({ Component: (await help()).PublicContactPage }) }]
