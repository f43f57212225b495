import type { Translation } from '../../core'
import type { en } from './en'
import { workAr } from './work-ar'
import { workflowAr } from './workflow-ar'

export const ar: Translation<typeof en> = {
  ...workAr,
  'rail.tickets': 'التذاكر',
  ...workflowAr,
}
