import { useEffect, useState } from 'react'
import { accountApi } from '../../core'
import type { Country } from './account-rules'
import { answerOf } from './account-card'

function countriesIn(body: Record<string, unknown>): Country[] {
  const data = body['data']
  if (!Array.isArray(data)) return []
  return data
    .filter((c): c is Record<string, unknown> => c !== null && typeof c === 'object')
    .map((c) => ({
      id: String(c['id'] ?? ''),
      name: String(c['name'] ?? ''),
      phone_number_code: String(c['phone_number_code'] ?? ''),
      phone_digit_count: Number(c['phone_digit_count'] ?? 0) || 0,
      region_type: String(c['region_type'] ?? ''),
    }))
}

/** A country list of the authentication server; `failed` when it could not be read. */
export async function loadCountries(which: 'signUp' | 'addresses'): Promise<Country[]> {
  const response = await (which === 'signUp' ? accountApi.countriesForSignUp() : accountApi.countriesForAddresses())
  if (!response.ok) throw new Error(`countries ${response.status}`)
  return countriesIn(await answerOf(response))
}

export function useSignUpCountries(): { countries: Country[]; failed: boolean } {
  const [state, setState] = useState<{ countries: Country[]; failed: boolean }>({ countries: [], failed: false })
  useEffect(() => {
    let live = true
    loadCountries('signUp').then(
      (countries) => live && setState({ countries, failed: false }),
      () => live && setState({ countries: [], failed: true }),
    )
    return () => {
      live = false
    }
  }, [])
  return state
}
