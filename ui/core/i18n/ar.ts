import type { Translation } from './messages'
import type { coreEn } from './en'

export const coreAr: Translation<typeof coreEn> = {
  password: 'كلمة السر',
  confirmPassword: 'تأكيد كلمة السر',
  'Please enter without country code.': 'يرجى الإدخال بدون رمز الدولة.',
  create: 'إنشاء',
  total: 'المجموع',
  address: 'العنوان',
  back: 'رجوع',
  'action.retry': 'إعادة المحاولة',
  'priority.low': 'منخفضة',
  'priority.medium': 'متوسطة',
  'priority.high': 'عالية',
  'priority.urgent': 'عاجلة',
}
