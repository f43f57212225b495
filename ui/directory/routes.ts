import type { RouteObject } from 'react-router'

const list = async () => import('./components/directory-list-page')
const form = async () => import('./components/record-form-page')
const page = async () => import('./components/record-page')
const fields = async () => import('./components/field-settings-page')

// Contacts and customer organizations share their screens; `view` and `new` come before the id.
export const directoryRoutes: RouteObject[] = [
  { path: 'contacts', lazy: async () => ({ Component: (await list()).ContactListPage }) },
  { path: 'contacts/new', lazy: async () => ({ Component: (await form()).ContactFormPage }) },
  { path: 'contacts/view', lazy: async () => ({ Component: (await page()).ContactPage }) },
  { path: 'contacts/:id', lazy: async () => ({ Component: (await form()).ContactFormPage }) },
  { path: 'organizations', lazy: async () => ({ Component: (await list()).OrganizationListPage }) },
  { path: 'organizations/new', lazy: async () => ({ Component: (await form()).OrganizationFormPage }) },
  { path: 'organizations/view', lazy: async () => ({ Component: (await page()).OrganizationPage }) },
  { path: 'organizations/:id', lazy: async () => ({ Component: (await form()).OrganizationFormPage }) },
  { path: 'settings/attribute', lazy: async () => ({ Component: (await import('./components/attribute-page')).AttributePage }) },
  { path: 'settings/contact', lazy: async () => ({ Component: (await fields()).ContactSettingsRedirect }) },
  { path: 'settings/contact/custom-fields', lazy: async () => ({ Component: (await fields()).ContactFieldSettingsPage }) },
  { path: 'settings/organization/custom-fields', lazy: async () => ({ Component: (await fields()).OrganizationFieldSettingsPage }) },
]
