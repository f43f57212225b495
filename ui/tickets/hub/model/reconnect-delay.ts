export const BASE_DELAY_MS = 1000
export const MAX_DELAY_MS = 30_000

/** The ceiling of the n-th wait: min(1 s × 2^n, 30 s). */
export function delayCeiling(n: number): number {
  return Math.min(BASE_DELAY_MS * 2 ** n, MAX_DELAY_MS)
}

/** A wait drawn uniformly from [d/2, d); `random` gives a number in [0, 1). */
export function reconnectDelay(n: number, random: () => number = Math.random): number {
  const d = delayCeiling(n)
  return d / 2 + random() * (d / 2)
}
