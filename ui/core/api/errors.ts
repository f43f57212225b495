// Renewal failures come in two kinds: the sign-in is over, or it failed for now.
export class AuthenticationError extends Error {
  constructor(message: 'no refresh token' | 'refresh rejected') {
    super(message)
    this.name = 'AuthenticationError'
  }
}

export class TransientRefreshError extends Error {
  constructor(message: string) {
    super(message)
    this.name = 'TransientRefreshError'
  }
}

export function isAuthenticationError(err: unknown): err is AuthenticationError {
  return err instanceof AuthenticationError
}
