import { registerCatalogue } from '../../core'
import { en } from './en'
import { integrationsEn } from './integrations-en'

// Arabic arrives with its own chunk, when chosen.
registerCatalogue('admin', { en, ar: () => import('./ar').then((m) => m.ar) })
registerCatalogue('integrations', { en: integrationsEn, ar: () => import('./integrations-ar').then((m) => m.integrationsAr) })
