import { invoke } from './invoke'

export function hostVersion(): Promise<string> {
  return invoke<string>('plugin:app|version')
}
