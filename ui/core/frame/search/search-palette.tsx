import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react'
import { useNavigate } from 'react-router'
import { groupEntries, type SearchEntry } from './search-lookups'
import { keepTabInside } from '../focus-trap'
import { usePaletteSearch } from './use-palette-search'

export const PALETTE_TEXTS = {
  placeholder: 'Search tickets, contacts, customers, agents…',
  hint: 'Type to search tickets, contacts, customers, agents and more…',
  noResults: 'No results for',
  navigate: 'Navigate',
  open: 'Open',
  close: 'Close',
} as const

export const FOCUS_DELAY_MS = 50

interface Props {
  nickname: string | null
  open: boolean
  onClose: () => void
}

function clamp(value: number, count: number): number {
  return Math.max(0, Math.min(value, count - 1))
}

function ResultRow({
  entry,
  id,
  active,
  onHover,
  onChoose,
}: {
  entry: SearchEntry
  id: string
  active: boolean
  onHover: () => void
  onChoose: () => void
}) {
  return (
    <li
      id={id}
      role="option"
      aria-selected={active}
      className={active ? 'palette-row active' : 'palette-row'}
      onMouseEnter={onHover}
      onMouseDown={(e) => e.preventDefault()}
      onClick={onChoose}
    >
      <span className="palette-title">
        {entry.number ? `#${entry.number} ` : ''}
        {entry.title}
      </span>
      {entry.subtitle ? <span className="palette-subtitle">{entry.subtitle}</span> : null}
      {entry.status ? <span className="palette-status">{entry.status}</span> : null}
    </li>
  )
}

// Every opening mounts a fresh palette: empty query, no results, first row selected.
export function SearchPalette({ nickname, open, onClose }: Props) {
  return open ? <PaletteBody nickname={nickname} onClose={onClose} /> : null
}

function PaletteBody({ nickname, onClose }: Omit<Props, 'open'>) {
  const navigate = useNavigate()
  const [query, setQuery] = useState('')
  const [active, setActive] = useState(0)
  const input = useRef<HTMLInputElement>(null)
  const listId = useId()
  const { results, error, searched } = usePaletteSearch(nickname, query)

  useEffect(() => {
    const timer = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS)
    return () => clearTimeout(timer)
  }, [])

  const choose = (entry: SearchEntry | undefined) => {
    if (!entry) return
    onClose()
    void navigate(entry.href)
  }

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    keepTabInside(event)
    if (event.key === 'Escape') {
      event.preventDefault()
      onClose()
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault()
      setActive((a) => clamp(a + (event.key === 'ArrowDown' ? 1 : -1), results.length))
    } else if (event.key === 'Enter') {
      event.preventDefault()
      choose(results[clamp(active, results.length)])
    }
  }

  const optionId = (index: number) => `${listId}-${index}`
  const trimmed = query.trim()
  const groups = groupEntries(results)
  const offsets = groups.map((_, g) => groups.slice(0, g).reduce((sum, group) => sum + group.entries.length, 0))
  return (
    <div className="palette-backdrop" onMouseDown={onClose}>
      <div role="dialog" aria-modal="true" aria-label="Search" className="palette" onMouseDown={(e) => e.stopPropagation()} onKeyDown={onKeyDown}>
        <input
          ref={input}
          type="search"
          role="combobox"
          aria-expanded={results.length > 0}
          aria-controls={listId}
          aria-activedescendant={results.length ? optionId(clamp(active, results.length)) : undefined}
          aria-label="Search"
          placeholder={PALETTE_TEXTS.placeholder}
          value={query}
          onChange={(e) => {
            setQuery(e.target.value)
            setActive(0)
          }}
        />
        <div className="palette-results">
          {error ? <p role="alert">{error}</p> : null}
          {!error && !trimmed ? <p className="palette-hint">{PALETTE_TEXTS.hint}</p> : null}
          {!error && trimmed && searched === trimmed && results.length === 0 ? (
            <p className="palette-hint">{`${PALETTE_TEXTS.noResults} "${trimmed}"`}</p>
          ) : null}
          <ul id={listId} role="listbox" aria-label="Search results">
            {groups.map((group, g) => (
              <li key={group.type} role="presentation">
                <div className="palette-group" id={`${listId}-${group.type}`}>
                  {group.heading}
                </div>
                <ul role="group" aria-labelledby={`${listId}-${group.type}`}>
                  {group.entries.map((entry, i) => {
                    const at = (offsets[g] ?? 0) + i
                    return (
                      <ResultRow
                        key={entry.id}
                        entry={entry}
                        id={optionId(at)}
                        active={at === active}
                        onHover={() => setActive(at)}
                        onChoose={() => choose(entry)}
                      />
                    )
                  })}
                </ul>
              </li>
            ))}
          </ul>
        </div>
        <footer className="palette-footer" aria-hidden="true">
          <span>↑↓ {PALETTE_TEXTS.navigate}</span>
          <span>↵ {PALETTE_TEXTS.open}</span>
          <span>Esc {PALETTE_TEXTS.close}</span>
        </footer>
      </div>
    </div>
  )
}
