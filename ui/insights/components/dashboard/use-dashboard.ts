import { useCallback, useEffect, useState } from 'react'
import { dashboardApi } from '../../api'
import type { Dashboard } from '../../model/insights'

export const LOAD_FAILED = 'Failed to load dashboard'

export type DashboardState = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded'; data: Dashboard }

async function fetchDashboard(nickname: string): Promise<DashboardState> {
  try {
    const res = await dashboardApi.get(nickname)
    const body: unknown = await res.json().catch(() => null)
    const record = body && typeof body === 'object' ? (body as { success?: unknown; message?: unknown; data?: unknown }) : {}
    if (res.ok && record.success !== false && record.data && typeof record.data === 'object') {
      return { kind: 'loaded', data: record.data as Dashboard }
    }
    return { kind: 'failed', message: typeof record.message === 'string' && record.message ? record.message : LOAD_FAILED }
  } catch {
    return { kind: 'failed', message: LOAD_FAILED }
  }
}

/** The dashboard answer with a reload; a late answer of an earlier load never replaces a newer one. */
export function useDashboard(nickname: string): [DashboardState, () => void] {
  const [state, setState] = useState<DashboardState>({ kind: 'loading' })
  const [loads, setLoads] = useState(0)
  useEffect(() => {
    let current = true
    void fetchDashboard(nickname).then((next) => {
      if (current) setState(next)
    })
    return () => {
      current = false
    }
  }, [nickname, loads])
  const reload = useCallback(() => {
    setState({ kind: 'loading' })
    setLoads((n) => n + 1)
  }, [])
  return [state, reload]
}
