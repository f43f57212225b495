// Builds the optional list/search keys from what a screen has chosen; a key whose value
// is empty is left out, so the request carries only real filters.
import type { TicketExtraFilters } from './ticket'

export interface CustomFieldFilter {
  field_definition_id: string
  value: string
  /** The definition's `field_type`; decides between exact and partial matching. */
  field_type: string
}

export interface TicketFilterChoice {
  slaPolicyId?: string | null
  slaNearing?: string | null
  slaNearingMinutes?: number | string | null
  ticketStatusIds?: readonly string[]
  assignedAgentId?: string | null
  systemStatus?: number | string | null
  customFields?: readonly CustomFieldFilter[]
  participantOnly?: boolean
  slaBreached?: boolean
}

const EXACT_MATCH_TYPES = new Set(['select', 'radio', 'checkbox', 'number', 'date', 'datetime'])
const DEFAULT_NEARING_MINUTES = '60'

function text(value: number | string | null | undefined): string | undefined {
  if (value === null || value === undefined) return undefined
  const s = String(value)
  return s === '' ? undefined : s
}

function nearingMinutes(value: number | string | null | undefined): string {
  const n = Number(value)
  return Number.isInteger(n) && n > 0 ? String(n) : DEFAULT_NEARING_MINUTES
}

function customFieldFilters(filters: readonly CustomFieldFilter[] | undefined): string | undefined {
  if (!filters?.length) return undefined
  return JSON.stringify(
    filters.map((f) => ({
      field_definition_id: f.field_definition_id,
      value: f.value.trim(),
      op: EXACT_MATCH_TYPES.has(f.field_type) ? 'eq' : 'ilike',
    })),
  )
}

export function extraFilterParams(choice: TicketFilterChoice): TicketExtraFilters {
  const nearing = text(choice.slaNearing)
  const entries: [keyof TicketExtraFilters, string | undefined][] = [
    ['sla_policy_id', text(choice.slaPolicyId)],
    ['sla_nearing', nearing],
    ['sla_nearing_minutes', nearing ? nearingMinutes(choice.slaNearingMinutes) : undefined],
    ['ticket_status_ids', text(choice.ticketStatusIds?.join(','))],
    ['assigned_agent_id', text(choice.assignedAgentId)],
    ['system_status', text(choice.systemStatus)],
    ['cf_filters', customFieldFilters(choice.customFields)],
    ['participant_only', choice.participantOnly ? 'true' : undefined],
    ['sla_breached', choice.slaBreached ? 'any' : undefined],
  ]
  return Object.fromEntries(entries.filter(([, v]) => v !== undefined)) as TicketExtraFilters
}
