import { i18n } from '../../i18n/i18n'

// Fallbacks show in the palette, so they follow the chosen language.
function message(key: string, options: Record<string, unknown> = {}): string {
  return i18n.t(key, { ns: 'core', ...options })
}

export type SearchType = 'ticket' | 'contact' | 'customer' | 'supplier' | 'agent' | 'ticket_status'

export interface SearchEntry {
  id: string
  type: SearchType
  title: string
  subtitle: string
  status?: string
  number?: string
  href: string
}

export type ContactKind = 0 | 1 | 2

// How each lookup reaches the service; the areas that own these operations provide them.
export interface SearchRequests {
  tickets(nickname: string, query: string): Promise<Response>
  contacts(nickname: string, query: string, kind: ContactKind): Promise<Response>
  agents(nickname: string, query: string): Promise<Response>
  ticketStatuses(nickname: string): Promise<Response>
}

type Item = Record<string, unknown>

function str(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : ''
}

function first(item: Item, ...keys: string[]): string {
  for (const key of keys) {
    const value = str(item[key])
    if (value) return value
  }
  return ''
}

function isItem(value: unknown): value is Item {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

// Lists come as data.items, data, items or the bare answer.
export function itemsOf(body: unknown): Item[] {
  const data = isItem(body) ? body['data'] : undefined
  const candidates = [isItem(data) ? data['items'] : undefined, data, isItem(body) ? body['items'] : undefined, body]
  const list = candidates.find(Array.isArray)
  return Array.isArray(list) ? list.filter(isItem) : []
}

interface Lookup {
  type: SearchType
  fetch(requests: SearchRequests, nickname: string, query: string): Promise<Response>
  entry(item: Item, nickname: string, query: string): SearchEntry | null
}

function ticketEntry(item: Item, nick: string): SearchEntry {
  const id = str(item['id'])
  const title = first(item, 'title') || message('search.untitled')
  const number = str(item['ticket_number'])
  const status = str(item['ticket_status_name'])
  const params = new URLSearchParams({ title, number, status: status || message('search.openStatus'), from: `/${nick}/tickets` })
  const entry: SearchEntry = {
    id,
    type: 'ticket',
    title,
    subtitle: first(item, 'contact_name', 'customer_name', 'assigned_agent_name'),
    href: `/${nick}/tickets/${id}?${params.toString()}`,
  }
  if (status) entry.status = status
  if (number) entry.number = number
  return entry
}

function contactLookup(type: SearchType, kind: ContactKind, page: 'contacts' | 'organizations'): Lookup {
  return {
    type,
    fetch: (requests, nick, query) => requests.contacts(nick, query, kind),
    entry: (item, nick) => ({
      id: str(item['id']),
      type,
      title: first(item, 'display_name', 'name') || message('search.unknown'),
      subtitle: first(item, 'email', 'phone'),
      href: `/${nick}/${page}/view?id=${encodeURIComponent(str(item['id']))}`,
    }),
  }
}

const LOOKUPS: Lookup[] = [
  { type: 'ticket', fetch: (r, nick, q) => r.tickets(nick, q), entry: ticketEntry },
  contactLookup('contact', 0, 'contacts'),
  contactLookup('customer', 1, 'organizations'),
  contactLookup('supplier', 2, 'contacts'),
  {
    type: 'agent',
    fetch: (r, nick, q) => r.agents(nick, q),
    entry: (item, nick) => ({
      id: str(item['id']),
      type: 'agent',
      title: first(item, 'name', 'display_name') || message('search.unknownAgent'),
      subtitle: first(item, 'email', 'role_name'),
      href: `/${nick}/agents`,
    }),
  },
  {
    type: 'ticket_status',
    fetch: (r, nick) => r.ticketStatuses(nick),
    entry: (item, nick, query) => {
      const name = first(item, 'name', 'ticket_status_name')
      if (!name.toLowerCase().includes(query.toLowerCase())) return null
      return {
        id: str(item['id']),
        type: 'ticket_status',
        title: name,
        subtitle: message('search.ticketCount', { count: Number(str(item['ticket_count'])) || 0 }),
        href: `/${nick}/ticket-status`,
      }
    },
  },
]

// Lookups run one after another; a failing one is logged and skipped, and an id already
// listed in any group is not listed again.
export async function runSearch(requests: SearchRequests, nickname: string, query: string): Promise<SearchEntry[]> {
  const seen = new Set<string>()
  const entries: SearchEntry[] = []
  let unreachable = 0
  for (const lookup of LOOKUPS) {
    try {
      const response = await lookup.fetch(requests, nickname, query)
      if (!response.ok) throw new Error(`status ${response.status}`)
      for (const item of itemsOf(await response.json())) {
        const entry = lookup.entry(item, nickname, query)
        if (!entry || !entry.id || seen.has(entry.id)) continue
        seen.add(entry.id)
        entries.push(entry)
      }
    } catch (err) {
      if (err instanceof TypeError) unreachable += 1
      console.warn(`[search] ${lookup.type} lookup failed:`, err)
    }
  }
  // Nothing answered at all: that is no connection, not an empty result.
  if (unreachable === LOOKUPS.length) throw new SearchUnreachableError()
  return entries
}

export class SearchUnreachableError extends Error {
  constructor() {
    super('the service did not answer')
    this.name = 'SearchUnreachableError'
  }
}

export interface SearchGroup {
  type: SearchType
  heading: string
  entries: SearchEntry[]
}

export function groupEntries(entries: readonly SearchEntry[]): SearchGroup[] {
  return LOOKUPS.map((l) => ({
    type: l.type,
    heading: i18n.t(`search.group.${l.type}`, { ns: 'core' }),
    entries: entries.filter((e) => e.type === l.type),
  })).filter((g) => g.entries.length > 0)
}
