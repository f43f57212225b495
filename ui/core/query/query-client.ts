import { QueryClient } from '@tanstack/react-query'

export const STALE_MS = 30_000

// Screens keep their last data while a refetch fails; one retry covers a dropped connection
// without hiding a real outage for long.
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: STALE_MS,
        gcTime: 5 * 60_000,
        retry: 1,
        retryDelay: 500,
        refetchOnWindowFocus: false,
        refetchOnReconnect: true,
      },
      mutations: { retry: false },
    },
  })
}

/** The window's one cache. */
export const queryClient = createQueryClient()

/** Every query a screen shows now is fetched again (reconnection, a resync from the hub). */
export function refetchMounted(client: QueryClient = queryClient): Promise<void> {
  return client.refetchQueries({ type: 'active' })
}

/** Answers of other workspaces never show again after a switch; they are fetched afresh on return. */
export function dropOtherWorkspaces(current: string, client: QueryClient = queryClient): void {
  client.removeQueries({ predicate: (query) => typeof query.queryKey[0] === 'string' && query.queryKey[0] !== current })
}
