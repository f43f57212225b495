import type { Translation } from '../../core'
import { conversationAr } from '../conversation/i18n/ar'
import type { en } from './en'
import { workAr } from './work-ar'
import { workflowAr } from './workflow-ar'

export const ar: Translation<typeof en> = {
  ...workAr,
  ...conversationAr,
  'rail.tickets': 'التذاكر',
  'sla.badge': 'مستوى الخدمة {{policy}} • ',
  'sla.badgeShort': 'مستوى الخدمة ',
  'sla.left': 'متبقٍ {{time}}',
  'sla.over': 'متجاوز بـ {{time}}',
  'sla.met': 'مُستوفى',
  'sla.running': 'جارٍ',
  'sla.runningTitle': 'جارٍ',
  'sla.breached': 'مُخترَق',
  'sla.breachedTitle': 'مُخترَق',
  'sla.clock.response': 'مستوى خدمة الرد',
  'sla.clock.resolution': 'مستوى خدمة الحل',
  ...workflowAr,
}
