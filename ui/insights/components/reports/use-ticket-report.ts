import { useQuery } from '@tanstack/react-query'
import { serviceData, serviceKey } from '../../../core'
import { ticketsApi } from '../../../tickets'
import type { ReportTicket } from '../../model/insights'

export const REPORT_PAGE = 200

interface ReportPage {
  data: { items: ReportTicket[]; pagination?: { totalPages?: number } }
}

async function page(nickname: string, query: Record<string, string>, n: number, fallback: string): Promise<ReportPage['data']> {
  return (await serviceData<ReportPage>(() => ticketsApi.report(nickname, { ...query, page: n, limit: REPORT_PAGE } as never), fallback)).data
}

/** Every ticket of the server-side filters: page 1, then the other pages at once, appended in order. */
export async function loadReport(nickname: string, query: Record<string, string>, fallback: string): Promise<ReportTicket[]> {
  const first = await page(nickname, query, 1, fallback)
  const pages = first.pagination?.totalPages ?? 1
  const rest = await Promise.all(Array.from({ length: Math.max(0, pages - 1) }, (_, i) => page(nickname, query, i + 2, fallback)))
  return [first, ...rest].flatMap((p) => p.items ?? [])
}

/** Keyed by the server-side filters, so a superseded load never fills the list. */
export function useTicketReport(nickname: string, query: Record<string, string>, fallback: string) {
  return useQuery({ queryKey: serviceKey(nickname, 'insights', 'ticketReport', query), queryFn: () => loadReport(nickname, query, fallback) })
}
