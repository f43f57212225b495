import { registerCatalogue } from '../../core'
import { ar } from './ar'
import { en } from './en'
import { integrationsAr } from './integrations-ar'
import { integrationsEn } from './integrations-en'

registerCatalogue('admin', { en, ar })
registerCatalogue('integrations', { en: integrationsEn, ar: integrationsAr })
