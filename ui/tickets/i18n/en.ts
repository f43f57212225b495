import { workflowEn } from './workflow-en'

// The tickets area's English messages; keys are looked up with useT('tickets').
import { workEn } from './work-en'

export const en = {
  ...workEn,
  'rail.tickets': 'Tickets',
  ...workflowEn,
} as const
