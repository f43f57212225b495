import { authUrl, isAuthenticationError, redirectToSignIn, refresh, refreshToken, tokens, transport } from '../api'

function isMultipart(body: RequestInit['body']): boolean {
  return typeof FormData !== 'undefined' && body instanceof FormData
}

function headersFor(init: RequestInit, bearer: string | null): Headers {
  const headers = new Headers({ Accept: 'application/json' })
  if (!isMultipart(init.body)) headers.set('Content-Type', 'application/json')
  new Headers(init.headers).forEach((value, name) => headers.set(name, value))
  if (bearer) headers.set('Authorization', `Bearer ${bearer}`)
  return headers
}

function send(url: string, init: RequestInit, bearer: string | null): Promise<Response> {
  return transport.fetch(url, { ...init, headers: headersFor(init, bearer) })
}

export interface AccountRequestOptions {
  /** What to do when the sign-in turns out to be over; sending the user to sign in by default. */
  onSignInEnded?: () => void
}

// A call to the authentication server. A 401 renews the sign-in once and resends; when the
// renewal fails the first answer stands, and a finished sign-in also runs `onSignInEnded`.
export async function accountRequest(path: string, init: RequestInit = {}, options: AccountRequestOptions = {}): Promise<Response> {
  const url = `${authUrl()}${path}`
  const sentAccess = tokens()?.access_token ?? null
  const first = await send(url, init, sentAccess)
  if (first.status !== 401 || !refreshToken()) return first
  let fresh: string
  try {
    fresh = await refresh(sentAccess)
  } catch (err) {
    if (isAuthenticationError(err)) (options.onSignInEnded ?? redirectToSignIn)()
    return first
  }
  return send(url, init, fresh)
}
