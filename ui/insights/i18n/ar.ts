import type { Translation } from '../../core'
import type { en } from './en'

export const ar: Translation<typeof en> = {
  'rail.dashboard': 'لوحة المعلومات',
  'rail.reports': 'التقارير',
  'page.dashboard': 'لوحة المعلومات',
}
