// Writes as the screens read them: accepted only when the status is a success and `success` is not false.
import { useParams } from 'react-router'
import { formatDateTime, notificationCentre } from '../../core'

export interface Answer<T = unknown> {
  ok: boolean
  status: number
  body: T | null
  message: string
}

export async function answerOf<T = unknown>(call: () => Promise<Response>): Promise<Answer<T>> {
  try {
    const res = await call()
    const body = (await res.json().catch(() => null)) as T | null
    const record = body && typeof body === 'object' ? (body as Record<string, unknown>) : {}
    const message = typeof record['message'] === 'string' ? record['message'] : ''
    return { ok: res.ok && record['success'] !== false, status: res.status, body, message }
  } catch (err) {
    // The operation refuses before sending when the workspace is not stored.
    const message = err instanceof Error && !(err instanceof TypeError) ? err.message : ''
    return { ok: false, status: 0, body: null, message }
  }
}

export function dataOf<T>(answer: Answer): T | undefined {
  const body = answer.body as { data?: T } | null
  return body?.data
}

export function useNickname(): string {
  return useParams()['nickname'] ?? ''
}

export const toast = {
  success: (text: string) => notificationCentre.shortToast(text, 'success'),
  error: (text: string) => notificationCentre.shortToast(text, 'error'),
  warning: (text: string) => notificationCentre.shortToast(text, 'warning'),
}

/** A service time (ISO text) as the medium date and short time of the language; '' when it does not read. */
export function timeOf(iso: string | null | undefined): string {
  const at = iso ? Date.parse(iso) : NaN
  return Number.isNaN(at) ? '' : formatDateTime(at)
}
