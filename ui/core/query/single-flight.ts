/**
 * Callers that arrive while a call with the same key is under way share its result; calls with
 * different keys (another workspace, other arguments) run on their own.
 */
export function singleFlight<A extends unknown[], R>(keyOf: (...args: A) => string, run: (...args: A) => Promise<R>): (...args: A) => Promise<R> {
  const inFlight = new Map<string, Promise<R>>()
  return (...args: A) => {
    const key = keyOf(...args)
    const pending = inFlight.get(key)
    if (pending) return pending
    const started = run(...args).finally(() => inFlight.delete(key))
    inFlight.set(key, started)
    return started
  }
}

/** A stable text key for JSON-like arguments, independent of the order of object keys. */
export function argumentsKey(value: unknown): string {
  return (
    JSON.stringify(value, (_name, inner: unknown) => {
      if (inner === null || typeof inner !== 'object' || Array.isArray(inner)) return inner
      const record = inner as Record<string, unknown>
      return Object.fromEntries(
        Object.keys(record)
          .sort()
          .map((k) => [k, record[k]]),
      )
    }) ?? 'undefined'
  )
}
