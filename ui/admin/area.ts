import { IconSettings } from '@tabler/icons-react'
import type { Area } from '../core'
import './i18n'
import { apiIntegrationRoute, knowledgeBaseRoute, storageRoute, whatsappRoute, workspaceProfileRoute } from './routes/settings-routes'
import './team/i18n'
import { acceptInvitationRoute, agentsRoute, roleEditorRoute, rolesRoute } from './team/routes'

// Settings leads to the account page; the admin sections it covers mark it active too.
export const adminArea: Area = {
  name: 'admin',
  workspaceRoutes: [
    whatsappRoute,
    workspaceProfileRoute,
    storageRoute,
    apiIntegrationRoute,
    knowledgeBaseRoute,
    agentsRoute,
    rolesRoute,
    roleEditorRoute,
  ],
  outsideRoutes: [acceptInvitationRoute],
  rail: [
    {
      key: 'settings',
      label: 'rail.settings',
      path: '/account',
      icon: IconSettings,
      order: 60,
      activeFor: ['account', 'agents', 'roles', 'ticket-status', 'sla-policies', 'insights', 'settings', 'storage', 'tickets-v2'],
    },
  ],
  titles: {
    settings: (rest) => (rest[0] === 'whatsapp' ? 'page.whatsapp' : rest[0] === 'api-integration' ? 'page.apiIntegration' : 'page.workspaceProfile'),
    storage: () => 'page.storage',
    agents: () => 'team:page.agents',
    roles: () => 'team:page.roles',
    'knowledge-base': () => 'page.knowledgeBase',
  },
}
