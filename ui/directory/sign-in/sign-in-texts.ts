import { i18n } from '../../core'
import '../i18n'

// The sign-in steps report in the chosen language, also where the text travels as an error's message.
export function signInText(key: string, values: Record<string, unknown> = {}): string {
  return i18n.t(`signin.${key}`, { ns: 'directory', ...values })
}

export function authorizationFailed(error: string, description: string | null): string {
  return description ? signInText('authorizationFailedDetail', { error, description }) : signInText('authorizationFailed', { error })
}

export function tokenExchangeFailed(status: number): string {
  return signInText('tokenExchangeFailed', { status })
}

export function messageOf(err: unknown, fallback: string): string {
  return err instanceof Error && err.message ? err.message : fallback
}
