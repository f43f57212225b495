import type { Translation } from '../../core'
import type { en } from './en'

export const ar: Translation<typeof en> = {
  'rail.tickets': 'التذاكر',
}
