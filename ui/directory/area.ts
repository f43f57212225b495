import { IconAddressBook, IconBuildingSkyscraper } from '@tabler/icons-react'
import type { Area } from '../core'
import './i18n'
import { directoryRoutes } from './routes'
import { accountRoutes } from './accounts/account-routes'
import { signInRoutes } from './sign-in'

export const directoryArea: Area = {
  name: 'directory',
  outsideRoutes: [...signInRoutes, ...accountRoutes],
  workspaceRoutes: directoryRoutes,
  titles: { contacts: () => 'page.contactsTitle', organizations: () => 'page.orgsTitle' },
  rail: [
    { key: 'contacts', label: 'rail.contacts', path: '/contacts', icon: IconAddressBook, order: 30, resource: 'contact' },
    { key: 'organizations', label: 'rail.organizations', path: '/organizations', icon: IconBuildingSkyscraper, order: 40, resource: 'contact' },
  ],
}
