import type { QueryKey } from '@tanstack/react-query'

/** The arguments part of a key: plain JSON values, compared structurally by the cache. */
export type KeyArgs = Readonly<Record<string, unknown>>

/** `[workspace, area, operation, args]`: every cached answer names the workspace it belongs to. */
export type ServiceKey = readonly [workspace: string, area: string, operation: string, args: KeyArgs]

const NO_ARGS: KeyArgs = Object.freeze({})

export function serviceKey(workspace: string, area: string, operation: string, args: KeyArgs = NO_ARGS): ServiceKey {
  return [workspace, area, operation, args]
}

/** A prefix that matches every query of a workspace, of one area in it, or of one operation. */
export function keyPrefix(workspace: string, area?: string, operation?: string): QueryKey {
  if (area === undefined) return [workspace]
  if (operation === undefined) return [workspace, area]
  return [workspace, area, operation]
}

export function workspaceOfKey(key: QueryKey): string | null {
  const first = key[0]
  return typeof first === 'string' ? first : null
}
