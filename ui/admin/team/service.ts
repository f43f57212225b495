import { useParams } from 'react-router'
import { notificationCentre, serviceData, ServiceError } from '../../core'

export type WriteResult<T = unknown> = { ok: true; body: T } | { ok: false; message: string; unreachable: boolean }

/** A write as the team screens read it: accepted only with a success status and `success` not false. */
export async function write<T = unknown>(call: () => Promise<Response>, fallback: string): Promise<WriteResult<T>> {
  try {
    return { ok: true, body: await serviceData<T>(call, fallback) }
  } catch (err) {
    if (err instanceof ServiceError) return { ok: false, message: err.message, unreachable: err.unreachable }
    return { ok: false, message: err instanceof Error && err.message ? err.message : fallback, unreachable: false }
  }
}

/** `data.items` with the pagination's page count and total (defaults 1 and 0). */
export function pageOf<T>(body: unknown): { items: T[]; pages: number; total: number } {
  const data = (body as { data?: unknown } | null)?.data
  const record = (data ?? {}) as { items?: T[]; pagination?: { totalPages?: number; total?: number } }
  const items = Array.isArray(data) ? (data as T[]) : (record.items ?? [])
  return { items, pages: Math.max(1, record.pagination?.totalPages ?? 1), total: record.pagination?.total ?? 0 }
}

export function useNickname(): string {
  return useParams()['nickname'] ?? ''
}

export const toast = {
  success: (text: string) => notificationCentre.shortToast(text, 'success'),
  error: (text: string) => notificationCentre.shortToast(text, 'error'),
}

const PALETTE = ['blue', 'teal', 'grape', 'orange', 'cyan', 'pink'] as const

/** The same text always gets the same of six colours. */
export function paletteColour(text: string): (typeof PALETTE)[number] {
  let hash = 0
  for (const ch of text) hash = (hash * 31 + (ch.codePointAt(0) ?? 0)) | 0
  return PALETTE[Math.abs(hash) % PALETTE.length] as (typeof PALETTE)[number]
}

export function initialOf(text: string | null | undefined): string {
  const first = (text ?? '').trim()[0]
  return first ? first.toUpperCase() : '?'
}
