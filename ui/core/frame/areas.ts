import type { ComponentType } from 'react'
import type { RouteObject } from 'react-router'
import { i18n } from '../i18n/i18n'
import { allows, type PermissionSet } from './permissions'

export interface RailIconProps {
  size?: number | string
  stroke?: number
}

export interface RailEntry {
  key: string
  /** A message key in the owning area's catalogue. */
  label: string
  /** Under the workspace nickname. */
  path: string
  icon: ComponentType<RailIconProps>
  /** Place in the rail, top to bottom. */
  order: number
  /** Shown only when the current-permission set allows reading this resource. */
  resource?: string
  /** Second path segments that also mark this entry active (besides its own key). */
  activeFor?: readonly string[]
}

/**
 * What an area hands the composition root: its screens inside a workspace, its pages outside one,
 * its rail entries and its page titles (message keys in its catalogue, by second path segment).
 */
export interface Area {
  /** Also the area's catalogue namespace. */
  name: string
  workspaceRoutes?: RouteObject[]
  outsideRoutes?: RouteObject[]
  rail?: readonly RailEntry[]
  titles?: Readonly<Record<string, (rest: readonly string[]) => string>>
}

interface ComposedRailEntry extends RailEntry {
  namespace: string
}

let railEntries: readonly ComposedRailEntry[] = []
let titleRules = new Map<string, { namespace: string; title: (rest: readonly string[]) => string }>()

function firstSegment(path: string): string {
  return path.split('/').filter(Boolean)[0] ?? ''
}

function routeSections(routes: readonly RouteObject[]): Set<string> {
  return new Set(routes.map((route) => firstSegment(route.path ?? '')).filter(Boolean))
}

/**
 * Takes every area's contribution. A rail entry whose path no area serves is dropped, so the
 * rail never leads to "Page not found". Returns the routes inside a workspace and outside it.
 */
export function composeAreas(areas: readonly Area[]): { workspaceRoutes: RouteObject[]; outsideRoutes: RouteObject[] } {
  const workspaceRoutes = areas.flatMap((area) => area.workspaceRoutes ?? [])
  const outsideRoutes = areas.flatMap((area) => area.outsideRoutes ?? [])
  const served = routeSections(workspaceRoutes)
  railEntries = areas
    .flatMap((area) => (area.rail ?? []).map((entry) => ({ ...entry, namespace: area.name })))
    .filter((entry) => served.has(firstSegment(entry.path)))
    .sort((a, b) => a.order - b.order)
  titleRules = new Map(
    areas.flatMap((area) => Object.entries(area.titles ?? {}).map(([section, title]) => [section, { namespace: area.name, title }] as const)),
  )
  return { workspaceRoutes, outsideRoutes }
}

export function railLabel(entry: ComposedRailEntry): string {
  return i18n.t(entry.label, { ns: entry.namespace })
}

// Gated entries stay hidden until the permission answer arrives, and on any failure.
export function visibleEntries(set: PermissionSet | null): ComposedRailEntry[] {
  return railEntries.filter((entry) => !entry.resource || (set !== null && allows(set, entry.resource)))
}

export function activeEntryKey(path: string): string | null {
  const section = path.split('/').filter(Boolean)[1]
  if (!section) return null
  return railEntries.find((entry) => entry.key === section || entry.activeFor?.includes(section))?.key ?? null
}

/** The page name an area gives the section, in the current language; null when no area names it. */
export function areaPageTitle(section: string, rest: readonly string[]): string | null {
  const rule = titleRules.get(section)
  return rule ? i18n.t(rule.title(rest), { ns: rule.namespace }) : null
}

const TOP_LEVEL = new Set(['dashboard', 'tickets', 'contacts', 'organizations', 'account'])

// The back arrow is left off the pages the rail leads to directly.
export function showsBackArrow(path: string): boolean {
  const segments = path.split('/').filter(Boolean)
  return !(segments.length === 2 && TOP_LEVEL.has(segments[1] ?? ''))
}
