export type Claims = Record<string, unknown>

function decodeBase64Url(part: string): string {
  const base64 = part.replace(/-/g, '+').replace(/_/g, '/')
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4)
  const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0))
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes)
}

// Reads a JWT's payload without checking its signature: the service checks tokens, the
// interface only needs to know which workspace one is for.
export function tokenClaims(token: string | null | undefined): Claims | null {
  if (!token) return null
  const payload = token.split('.')[1]
  if (!payload) return null
  try {
    const value: unknown = JSON.parse(decodeBase64Url(payload))
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Claims) : null
  } catch {
    return null
  }
}

export function tokenWorkspace(token: string | null | undefined): string | null {
  const orgId = tokenClaims(token)?.['org_id']
  return typeof orgId === 'string' && orgId !== '' ? orgId : null
}

export function belongsToAnotherWorkspace(token: string | null | undefined, workspaceId: string): boolean {
  const orgId = tokenWorkspace(token)
  return orgId !== null && orgId.toLowerCase() !== workspaceId.toLowerCase()
}
