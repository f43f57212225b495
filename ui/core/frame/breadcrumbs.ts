import { i18n } from '../i18n/i18n'
import { isolate } from '../i18n/user-text'
import { humanize } from './page-names'

export interface Crumb {
  label: string
  /** Absent on the last crumb. */
  href?: string
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i

function labelFor(segment: string, query: URLSearchParams): string {
  const key = `crumb.${segment}`
  if (i18n.exists(key, { ns: 'core' })) return i18n.t(key, { ns: 'core' })
  const number = query.get('number')
  const title = query.get('title')
  return number && title ? `${number} · ${isolate(title)}` : humanize(segment)
}

// One crumb per segment after the workspace nickname; ids written as UUIDs say nothing to a person.
export function breadcrumbs(path: string, search = ''): Crumb[] {
  const segments = path.split('/').filter(Boolean)
  const [nickname, ...rest] = segments
  if (!nickname) return []
  const query = new URLSearchParams(search)
  const crumbs: Crumb[] = []
  let href = `/${nickname}`
  for (const segment of rest) {
    href += `/${segment}`
    if (UUID.test(segment)) continue
    crumbs.push({ label: labelFor(segment, query), href })
  }
  const last = crumbs[crumbs.length - 1]
  if (last) delete last.href
  return crumbs
}
