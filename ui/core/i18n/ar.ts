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
  'logo.label': 'الشعار',
  'logo.hint': 'PNG أو JPEG أو WebP أو GIF. الصورة المربعة أفضل.',
  'logo.upload': 'رفع',
  'logo.change': 'تغيير',
  'logo.working': 'جارٍ العمل…',
  'logo.remove': 'إزالة',
  'logo.unusable': 'تعذّر استخدام هذه الصورة.',
  'logo.notRemoved': 'تعذّرت إزالة الشعار.',
}
