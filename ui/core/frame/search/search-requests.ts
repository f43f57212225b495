import type { SearchRequests } from './search-lookups'

let provided: SearchRequests | null = null

// The composition root hands the palette the operations of the areas it searches.
export function provideSearchRequests(requests: SearchRequests): void {
  provided = requests
}

export function searchRequests(): SearchRequests | null {
  return provided
}
