import { registerCatalogue } from '../../core'
import { ar } from './ar'
import { en } from './en'

registerCatalogue('insights', { en, ar })
