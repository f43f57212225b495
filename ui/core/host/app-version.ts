import { invoke } from './invoke'

// Reported when the host cannot tell its own version: the version this interface was built with.
export const FALLBACK_VERSION: string = __QUELT_VERSION__

export interface ApplicationVersion {
  version: string
  build?: string
}

export function hostVersion(): Promise<string> {
  return invoke<string>('plugin:app|version')
}

export async function applicationVersion(): Promise<ApplicationVersion> {
  try {
    const version = await hostVersion()
    return { version: typeof version === 'string' && version !== '' ? version : FALLBACK_VERSION }
  } catch {
    return { version: FALLBACK_VERSION }
  }
}
