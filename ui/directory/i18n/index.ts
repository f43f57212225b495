import { registerCatalogue } from '../../core'
import { en } from './en'

// Arabic arrives with its own chunk, when chosen.
registerCatalogue('directory', { en, ar: () => import('./ar').then((m) => m.ar) })
