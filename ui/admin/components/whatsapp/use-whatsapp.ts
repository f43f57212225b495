import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { ServiceError, serviceData, serviceKey } from '../../../core'
import { whatsappWebhookApi } from '../../api'
import { classifyFailure, type Failure } from '../../model/whatsapp'
import type { IncomingMessage, WebhookStatus } from '../../model/integration'

export const POLL_MS = 5000

function failureOf(error: unknown, unreachable = 'whatsapp.failure.backendDown'): Failure {
  if (error instanceof ServiceError) {
    if (error.unreachable) return { kind: 'error', label: { key: unreachable } }
    return classifyFailure(error.status, error.message || null)
  }
  const text = error instanceof Error ? error.message : ''
  return { kind: 'error', label: text ? { text } : { key: 'whatsapp.failure.backendDown' } }
}

async function data<T>(call: () => Promise<Response>): Promise<T> {
  const body = await serviceData<{ data?: T }>(call, '')
  return body.data as T
}

export function useWebhookStatus(nickname: string) {
  const client = useQueryClient()
  const key = serviceKey(nickname, 'admin', 'whatsapp-status')
  const query = useQuery({ queryKey: key, queryFn: () => data<WebhookStatus>(() => whatsappWebhookApi.status(nickname)), retry: false })
  const [subscribing, setSubscribing] = useState(false)
  const subscribe = async (): Promise<{ ok: true; status?: WebhookStatus } | { ok: false; message: string | Failure }> => {
    setSubscribing(true)
    try {
      const res = await whatsappWebhookApi.subscribe(nickname)
      const body = (await res.json().catch(() => null)) as { success?: boolean; data?: WebhookStatus; message?: string } | null
      if ([401, 403, 404].includes(res.status)) return { ok: false, message: classifyFailure(res.status) }
      if (!res.ok || body?.success === false) return { ok: false, message: body?.message || `HTTP ${res.status}` }
      if (body?.data) client.setQueryData(key, body.data)
      return { ok: true, status: body?.data }
    } catch (error) {
      return { ok: false, message: error instanceof Error ? error.message : '' }
    } finally {
      setSubscribing(false)
    }
  }
  return {
    status: query.data ?? null,
    loading: query.isFetching,
    failure: query.error ? failureOf(query.error) : null,
    refresh: () => void query.refetch(),
    subscribing,
    subscribe,
  }
}

// Polled every 5 s while the page is visible; a poll never overlaps the one still running.
export function useRecentMessages(nickname: string) {
  const query = useQuery({
    queryKey: serviceKey(nickname, 'admin', 'whatsapp-events', { limit: 20 }),
    queryFn: () => data<IncomingMessage[]>(() => whatsappWebhookApi.events(nickname)),
    refetchInterval: POLL_MS,
    refetchIntervalInBackground: false,
    retry: false,
  })
  return {
    messages: query.data ?? null,
    failure: query.error ? failureOf(query.error, 'whatsapp.loadFailed') : null,
    checkedAt: query.dataUpdatedAt ? new Date(query.dataUpdatedAt) : null,
    refresh: () => void query.refetch(),
    loading: query.isFetching,
  }
}
