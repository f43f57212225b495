import type { Translation } from '../../core'
import { conversationAr } from '../conversation/i18n/ar'
import type { en } from './en'
import { workAr } from './work-ar'
import { workflowAr } from './workflow-ar'

export const ar: Translation<typeof en> = {
  ...workAr,
  ...conversationAr,
  'rail.tickets': 'التذاكر',
  ...workflowAr,
}
