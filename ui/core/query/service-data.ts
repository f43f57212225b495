import { reportAnswer, reportUnreachable } from './connection'

/** A failed answer as a query error: the text to show and the status (0 when unreachable). */
export class ServiceError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message)
    this.name = 'ServiceError'
  }

  get unreachable(): boolean {
    return this.status === 0
  }
}

function messageOf(body: unknown): string {
  if (body === null || typeof body !== 'object') return ''
  const record = body as Record<string, unknown>
  for (const key of ['message', 'detail', 'error']) {
    const value = record[key]
    if (typeof value === 'string' && value.trim() !== '') return value
  }
  return ''
}

/**
 * Runs an operation for a query: its answer's body when the status is a success (and `success`
 * is not false), else a ServiceError carrying the answer's message or the screen's fallback text.
 */
export async function serviceData<T = unknown>(call: () => Promise<Response>, fallback: string): Promise<T> {
  let response: Response
  try {
    response = await call()
  } catch (err) {
    if (err instanceof TypeError) {
      reportUnreachable()
      throw new ServiceError(fallback, 0)
    }
    throw err
  }
  const body: unknown = await response.json().catch(() => null)
  const refused = body !== null && typeof body === 'object' && (body as Record<string, unknown>)['success'] === false
  if (!response.ok || refused) {
    reportAnswer()
    throw new ServiceError(messageOf(body) || fallback, response.status)
  }
  reportAnswer(true)
  return body as T
}
