import { registerCatalogue } from '../../core'
import { ar } from './ar'
import { en } from './en'

registerCatalogue('directory', { en, ar })
