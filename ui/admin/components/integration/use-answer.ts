/** A write's outcome: accepted only on a success status with `success` not false. */
export async function writeOutcome<T = unknown>(call: () => Promise<Response>): Promise<{ ok: true; data: T } | { ok: false; message: string }> {
  try {
    const res = await call()
    const body = (await res.json().catch(() => null)) as { success?: boolean; data?: T; message?: unknown } | null
    if (res.ok && body?.success !== false) return { ok: true, data: body?.data as T }
    return { ok: false, message: typeof body?.message === 'string' ? body.message : '' }
  } catch (error) {
    return { ok: false, message: error instanceof Error ? error.message : '' }
  }
}
