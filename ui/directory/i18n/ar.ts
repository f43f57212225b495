import type { Translation } from '../../core'
import type { en } from './en'

export const ar: Translation<typeof en> = {
  'rail.contacts': 'جهات الاتصال',
  'rail.organizations': 'المؤسسات',
}
