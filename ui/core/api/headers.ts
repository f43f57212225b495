export function isMultipart(body: RequestInit['body']): boolean {
  return typeof FormData !== 'undefined' && body instanceof FormData
}

// JSON by default, the caller's headers on top; multipart bodies leave Content-Type to the
// transport so it can set the boundary.
export function requestHeaders(init: RequestInit): Headers {
  const headers = new Headers({ 'Content-Type': 'application/json', Accept: 'application/json' })
  new Headers(init.headers).forEach((value, name) => headers.set(name, value))
  if (isMultipart(init.body)) headers.delete('Content-Type')
  return headers
}

export function withBearer(init: RequestInit, headers: Headers, token: string | null): RequestInit {
  const sent = new Headers(headers)
  if (token) sent.set('Authorization', `Bearer ${token}`)
  else sent.delete('Authorization')
  return { ...init, headers: sent }
}
