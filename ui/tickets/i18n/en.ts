import { workflowEn } from './workflow-en'

// The tickets area's English messages; keys are looked up with useT('tickets').
import { conversationEn } from '../conversation/i18n/en'
import { workEn } from './work-en'

export const en = {
  ...workEn,
  ...conversationEn,
  'rail.tickets': 'Tickets',
  ...workflowEn,
} as const
