export type Json = Record<string, unknown>

export async function answerOf(response: Response): Promise<Json> {
  const body: unknown = await response.json().catch(() => null)
  return body !== null && typeof body === 'object' && !Array.isArray(body) ? (body as Json) : {}
}

function textOf(value: unknown): string | null {
  if (typeof value === 'string' && value.trim() !== '') return value
  if (Array.isArray(value) && value.length > 0) return value.map(String).join(', ')
  if (value !== null && typeof value === 'object') {
    const parts = Object.values(value as Json).flatMap((v) => (Array.isArray(v) ? v.map(String) : [String(v)]))
    return parts.length > 0 ? parts.join(', ') : null
  }
  return null
}

/** The answer's `message`, else its `errors`, as one text. */
export function refusalText(answer: Json): string | null {
  return textOf(answer['message']) ?? textOf(answer['errors'])
}

export function refused(response: Response, answer: Json): boolean {
  return !response.ok || answer['success'] !== true
}

// The profile record's lists and their primary entries, whichever spelling the service uses.
export function primaryOf(list: unknown): Json | null {
  if (!Array.isArray(list)) return null
  const entries = list.filter((e): e is Json => e !== null && typeof e === 'object')
  return entries.find((e) => e['is_primary'] === true || e['IsPrimary'] === true) ?? entries[0] ?? null
}

export function str(value: unknown): string {
  return typeof value === 'string' ? value : ''
}
