import type { RouteObject } from 'react-router'

// The WhatsApp page is the one settings page any member reaches: the server decides who manages it.
export const whatsappRoute: RouteObject = {
  path: 'settings/whatsapp',
  lazy: async () => ({ Component: (await import('../components/whatsapp/whatsapp-page')).WhatsappPage }),
}

export const workspaceProfileRoute: RouteObject = {
  path: 'settings/organization/profile',
  lazy: async () => ({ Component: (await import('../components/workspace/workspace-profile-page')).WorkspaceProfilePage }),
}

export const storageRoute: RouteObject = {
  path: 'storage',
  lazy: async () => ({ Component: (await import('../components/workspace/storage-page')).StoragePage }),
}

export const apiIntegrationRoute: RouteObject = {
  path: 'settings/api-integration',
  lazy: async () => ({ Component: (await import('../components/integration/api-integration-page')).ApiIntegrationPage }),
}

export const knowledgeBaseRoute: RouteObject = {
  path: 'knowledge-base',
  lazy: async () => ({ Component: (await import('../components/knowledge/knowledge-page')).KnowledgePage }),
}
