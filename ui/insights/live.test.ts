import { QueryClient } from '@tanstack/react-query'
import { describe, expect, it } from 'vitest'
import { applyLiveEvent, invalidatedBy } from '../core'
import { dashboardKey } from './components/dashboard/use-dashboard'
import './live'

describe('live events and the dashboard', () => {
  it.each([
    { type: 'NEW_TICKET', refetched: true },
    { type: 'TICKET_UPDATED', refetched: true },
    { type: 'TICKET_STATUS', refetched: true },
    { type: 'TICKET_ASSIGNED', refetched: true },
    { type: 'SLA_BREACH', refetched: true },
    { type: 'SLA_NEARING', refetched: true },
    { type: 'NEW_MESSAGE', refetched: true },
    { type: 'UNREAD_COUNT', refetched: true },
    { type: 'CUSTOMER_ENQUIRY', refetched: true },
    { type: 'PARTICIPANT_ADDED', refetched: true },
    { type: 'NEW_CHAT_MESSAGE', refetched: false },
    { type: 'PONG', refetched: false },
  ])('$type → dashboard of that workspace stale: $refetched', async ({ type, refetched }) => {
    const client = new QueryClient()
    for (const workspace of ['demo', 'northwind']) {
      await client.fetchQuery({ queryKey: dashboardKey(workspace), queryFn: () => ({ stats: { total: 1 } }), staleTime: Infinity })
    }
    applyLiveEvent('demo', { type, data: {} }, client)
    expect(client.getQueryState(dashboardKey('demo'))?.isInvalidated).toBe(refetched)
    expect(client.getQueryState(dashboardKey('northwind'))?.isInvalidated).toBe(false)
    expect(invalidatedBy('demo', { type, data: {} }, client)).toEqual(refetched ? [['demo', 'insights', 'dashboard']] : [])
  })
})
