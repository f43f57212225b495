import { accessToken, tokenClaims } from '../../core'
import { claimName } from '../model/profile-rules'

/** Who is signed in, from the stored access token's claims. */
export function useClaims(): { name: string; letter: string; email: string; role: string } {
  const claims = (tokenClaims(accessToken()) ?? null) as Record<string, unknown> | null
  const { name, letter } = claimName(claims)
  const email = typeof claims?.['email'] === 'string' ? (claims['email'] as string) : ''
  const role = typeof claims?.['role'] === 'string' && claims['role'] ? (claims['role'] as string) : ''
  return { name, letter, email, role }
}
