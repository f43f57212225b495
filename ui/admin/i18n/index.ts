import { registerCatalogue } from '../../core'
import { ar } from './ar'
import { en } from './en'

registerCatalogue('admin', { en, ar })
