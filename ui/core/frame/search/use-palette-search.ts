import { useEffect, useRef, useState } from 'react'
import { ORGANIZATION_NOT_FOUND, workspaceRecord } from '../../api'
import { i18n } from '../../i18n/i18n'
import { reportUnreachable } from '../../query/connection'
import { runSearch, SearchUnreachableError, type SearchEntry } from './search-lookups'
import { searchRequests } from './search-requests'

export const SEARCH_DEBOUNCE_MS = 300

export interface PaletteSearch {
  results: SearchEntry[]
  error: string | null
  /** The query the results answer; differs from the typed one while a search is pending. */
  searched: string
}

const IDLE: PaletteSearch = { results: [], error: null, searched: '' }

// Searches the trimmed query 300 ms after the last keystroke; an answer to an older query is dropped.
export function usePaletteSearch(nickname: string | null, query: string): PaletteSearch {
  const [state, setState] = useState<PaletteSearch>(IDLE)
  const sequence = useRef(0)
  const trimmed = query.trim()
  useEffect(() => {
    const ticket = ++sequence.current
    if (!trimmed) return
    const timer = setTimeout(() => {
      const requests = searchRequests()
      if (!nickname || !workspaceRecord(nickname)) {
        setState({ ...IDLE, error: i18n.t('search.noWorkspace', { ns: 'core', defaultValue: ORGANIZATION_NOT_FOUND }), searched: trimmed })
        return
      }
      const pending = requests ? runSearch(requests, nickname, trimmed) : Promise.resolve([])
      pending.then(
        (results) => ticket === sequence.current && setState({ results, error: null, searched: trimmed }),
        (err: unknown) => {
          if (ticket !== sequence.current) return
          const unreachable = err instanceof SearchUnreachableError
          if (unreachable) reportUnreachable()
          setState({ ...IDLE, error: i18n.t(unreachable ? 'search.unreachable' : 'search.failed', { ns: 'core' }), searched: trimmed })
        },
      )
    }, SEARCH_DEBOUNCE_MS)
    return () => clearTimeout(timer)
  }, [nickname, trimmed])
  return trimmed ? state : IDLE
}
