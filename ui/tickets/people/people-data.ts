// Loading what the people-and-links functions show: participants, links, agents to choose.
import { agentsApi } from '../../admin'
import { participantsApi, ticketLinksApi } from '../api'
import type { ParticipantEntry, TicketLink } from '../model/people-and-links'
import { answerOf, dataOf } from '../workflow/service-call'

export interface PersonOption {
  id: string
  name: string
  email: string
}

function list<T>(data: unknown): T[] {
  if (Array.isArray(data)) return data as T[]
  const items = (data as { items?: unknown } | undefined)?.items
  return Array.isArray(items) ? (items as T[]) : []
}

export async function loadParticipants(nick: string, ticketId: string, limit = 10): Promise<ParticipantEntry[]> {
  const answer = await answerOf(() => participantsApi.listTicketParticipants(nick, { ticket_id: ticketId, page: 1, limit }))
  if (!answer.ok) console.warn('[Participants] load failed', answer.status)
  return answer.ok ? list<ParticipantEntry>(dataOf(answer)) : []
}

export async function loadLinks(nick: string, ticketId: string): Promise<TicketLink[]> {
  const answer = await answerOf(() => ticketLinksApi.list(nick, { ticket_id: ticketId }))
  return answer.ok ? list<TicketLink>(dataOf(answer)) : []
}

function person(raw: Record<string, unknown>, idKey: string): PersonOption {
  return {
    id: String(raw[idKey] ?? raw['id'] ?? ''),
    name: String(raw['user_name'] ?? raw['name'] ?? ''),
    email: String(raw['email'] ?? raw['user_email'] ?? ''),
  }
}

export async function searchPeople(nick: string, mode: 'agent' | 'requester', search: string): Promise<PersonOption[]> {
  const answer = await answerOf(() =>
    mode === 'agent' ? participantsApi.listAgents(nick, { search }) : participantsApi.listRequesters(nick, { search }),
  )
  return list<Record<string, unknown>>(dataOf(answer)).map((r) => person(r, mode === 'agent' ? 'user_id' : 'id'))
}

/** Agents a ticket may be forwarded to; the participant agent choices stand in where the service has no assignable list. */
export async function assignableAgents(nick: string, q: string): Promise<PersonOption[]> {
  const answer = await answerOf(() => agentsApi.listAssignableAgents(nick, { page: 1, limit: 50, q }))
  if (answer.status === 404 || answer.status === 405) return searchPeople(nick, 'agent', q)
  return list<Record<string, unknown>>(dataOf(answer)).map((r) => person(r, 'user_id'))
}
