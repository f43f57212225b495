import type { RouteObject } from 'react-router'

export const agentsRoute: RouteObject = {
  path: 'agents',
  lazy: async () => ({ Component: (await import('./components/agents-page')).AgentsPage }),
}

export const rolesRoute: RouteObject = {
  path: 'roles',
  lazy: async () => ({ Component: (await import('./components/roles-page')).RolesPage }),
}

export const roleEditorRoute: RouteObject = {
  path: 'roles/:roleId',
  lazy: async () => ({ Component: (await import('./components/role-editor')).RoleEditorPage }),
}

export const acceptInvitationRoute: RouteObject = {
  path: 'invitations/accept',
  lazy: async () => ({ Component: (await import('./components/accept-invitation-page')).AcceptInvitationPage }),
}
