// Reference lists the ticket screens offer in their pickers. Each one that fails (or whose route
// the service does not offer) is an empty list: the screen still works without its choices.
import { useQuery } from '@tanstack/react-query'
import { agentsApi } from '../../admin'
import { serviceKey } from '../../core'
import { contactsApi, customFieldsApi, type CustomFieldDefinition } from '../../directory'
import { participantsApi, slaPoliciesApi, ticketStatusApi, ticketSettingsApi } from '../api'
import { AREA } from '../api/queries'
import type { StatusReference } from '../model/ticket'

export function itemsOf<T>(body: unknown): T[] {
  const b = body as { data?: unknown; items?: unknown } | null
  const data = b?.data as { items?: unknown } | unknown[] | undefined
  if (Array.isArray(data)) return data as T[]
  if (data && typeof data === 'object' && Array.isArray((data as { items?: unknown }).items)) return (data as { items: T[] }).items
  if (Array.isArray(b?.items)) return b.items as T[]
  return []
}

async function listOrEmpty<T>(call: () => Promise<Response>): Promise<T[]> {
  try {
    const res = await call()
    if (!res.ok) return []
    return itemsOf<T>(await res.json())
  } catch {
    return []
  }
}

const REFERENCE_STALE_MS = 60_000

function useReference<T>(nick: string, name: string, args: Record<string, unknown>, call: () => Promise<Response>) {
  return (
    useQuery({
      queryKey: serviceKey(nick, AREA, name, args),
      queryFn: () => listOrEmpty<T>(call),
      staleTime: REFERENCE_STALE_MS,
      enabled: nick !== '',
    }).data ?? EMPTY
  )
}
const EMPTY: never[] = []

export const useStatuses = (nick: string, limit: number) =>
  useReference<StatusReference>(nick, 'statuses', { limit }, () => ticketStatusApi.list(nick, { page: 1, limit }))

export interface PolicyChoice {
  id: string
  name: string
}
export const useSlaPolicies = (nick: string) => useReference<PolicyChoice>(nick, 'sla-policies', {}, () => slaPoliciesApi.list(nick))

export const useTicketFields = (nick: string) =>
  useReference<CustomFieldDefinition>(nick, 'ticket-fields', {}, () => customFieldsApi.active(nick, { entity_type: 'ticket' }))

export interface AgentChoice {
  id: string
  user_id?: string
  name?: string
  user_name?: string
  username?: string
  email?: string
}

export function agentName(a: AgentChoice): string {
  return a.name || a.user_name || a.username || a.email || 'Agent'
}

export const useAgentDirectory = (nick: string) =>
  useReference<AgentChoice>(nick, 'agents', { limit: 200 }, () => agentsApi.list(nick, { page: 1, limit: 200 }))

/** Agents a ticket may be given to; the whole directory where the service has no such list. */
export function useAssignableAgents(nick: string, q: string): AgentChoice[] {
  return useReference<AgentChoice>(nick, 'assignable', { q }, async () => {
    const res = await agentsApi.listAssignableAgents(nick, { page: 1, limit: 50, q })
    if (res.status !== 404) return res
    return agentsApi.list(nick, { page: 1, limit: 50, q })
  })
}

export interface ContactChoice {
  id: string
  code?: string
  name?: string
  display_name?: string
  email?: string
}

export function contactLabel(c: ContactChoice): string {
  const name = c.display_name || c.name || ''
  return c.code ? `${c.code} - ${name}` : name
}

/** Contacts (type 0) or customer organizations (type 1): filtered when blank, searched otherwise. */
export function useContacts(nick: string, type: 0 | 1, q: string): ContactChoice[] {
  const text = q.trim()
  return useReference<ContactChoice>(nick, 'contacts', { type, q: text }, async () => {
    const res =
      text === ''
        ? await contactsApi.filter(nick, { page: 1, limit: 10, types: type })
        : await contactsApi.search(nick, { page: 1, limit: 10, types: type, q: text })
    // Without the directory's search the plain list still offers the first records.
    return res.status === 404 && text === '' ? contactsApi.list(nick, { page: 1, limit: 10, types: type }) : res
  })
}

export interface PersonChoice {
  id?: string
  user_id?: string
  user_name?: string
  name?: string
  email?: string
}

export const useParticipantAgents = (nick: string, search: string) =>
  useReference<PersonChoice>(nick, 'participant-agents', { search }, () => participantsApi.listAgents(nick, { search }))

export const useRequesters = (nick: string, search: string, enabled = true) =>
  useReference<PersonChoice>(nick, 'requesters', { search, enabled }, () =>
    enabled ? participantsApi.listRequesters(nick, { search }) : Promise.resolve(new Response('[]')),
  )

export interface TicketSettingsView {
  show_open_confirmation?: boolean
  assign_status_id?: string | null
}

export function useTicketSettings(nick: string): TicketSettingsView {
  return (
    useQuery({
      queryKey: serviceKey(nick, AREA, 'ticket-settings'),
      queryFn: async () => {
        try {
          const res = await ticketSettingsApi.get(nick)
          const body = (await res.json()) as { data?: TicketSettingsView }
          return res.ok ? (body.data ?? {}) : {}
        } catch {
          return {}
        }
      },
      staleTime: REFERENCE_STALE_MS,
      enabled: nick !== '',
    }).data ?? {}
  )
}
