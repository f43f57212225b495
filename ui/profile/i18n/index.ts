import { registerCatalogue } from '../../core'
import { ar } from './ar'
import { en } from './en'

registerCatalogue('profile', { en, ar })
