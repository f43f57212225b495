import { useQuery } from '@tanstack/react-query'
import { serviceData, serviceKey } from '../../../core'
import { dashboardApi } from '../../api'
import type { Dashboard } from '../../model/insights'

export const LOAD_FAILED = 'Failed to load dashboard'

export const dashboardKey = (nickname: string) => serviceKey(nickname, 'insights', 'dashboard')

async function fetchDashboard(nickname: string, fallback: string): Promise<Dashboard> {
  const body = await serviceData<{ data?: unknown }>(() => dashboardApi.get(nickname), fallback)
  const data = body && typeof body === 'object' ? body.data : null
  if (!data || typeof data !== 'object') throw new Error(fallback)
  return data as Dashboard
}

/** The workspace's dashboard answer; kept on screen while a refetch runs or fails. */
export function useDashboard(nickname: string, fallback: string) {
  return useQuery({ queryKey: dashboardKey(nickname), queryFn: () => fetchDashboard(nickname, fallback) })
}
