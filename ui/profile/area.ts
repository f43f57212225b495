import type { Area } from '../core'
import './i18n'
import { profileRoutes, publicRoutes } from './routes'

export const profileArea: Area = {
  name: 'profile',
  workspaceRoutes: profileRoutes,
  outsideRoutes: publicRoutes,
  titles: {
    profile: () => 'page.profile',
    account: () => 'page.account',
    'help-support': () => 'page.help',
    'contact-us': () => 'page.contact',
  },
}
