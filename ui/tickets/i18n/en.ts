import { workflowEn } from './workflow-en'

// The tickets area's English messages; keys are looked up with useT('tickets').
import { conversationEn } from '../conversation/i18n/en'
import { workEn } from './work-en'

export const en = {
  ...workEn,
  ...conversationEn,
  'rail.tickets': 'Tickets',
  'sla.badge': 'SLA {{policy}} • ',
  'sla.badgeShort': 'SLA ',
  'sla.left': '{{time}} left',
  'sla.over': '{{time}} over',
  'sla.met': 'met',
  'sla.running': 'running',
  'sla.runningTitle': 'Running',
  'sla.breached': 'breached',
  'sla.breachedTitle': 'Breached',
  'sla.clock.response': 'Resp SLA',
  'sla.clock.resolution': 'Resolution SLA',
  ...workflowEn,
} as const
