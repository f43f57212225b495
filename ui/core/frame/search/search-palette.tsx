import { Kbd, Overlay, Paper, Text, TextInput } from '@mantine/core'
import { IconSearch } from '@tabler/icons-react'
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react'
import { useT } from '../../i18n/language'
import { UserText } from '../../i18n/user-text'
import { useNavigate } from 'react-router'
import { groupEntries, type SearchEntry } from './search-lookups'
import { keepTabInside } from '../focus-trap'
import { usePaletteSearch } from './use-palette-search'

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
      <Text size="sm" className="palette-title" truncate>
        {entry.number ? `#${entry.number} ` : ''}
        <UserText>{entry.title}</UserText>
      </Text>
      {entry.subtitle ? (
        <Text size="xs" c="dimmed" className="palette-subtitle" truncate>
          <UserText>{entry.subtitle}</UserText>
        </Text>
      ) : null}
      {entry.status ? (
        <Text size="xs" className="palette-status">
          <UserText>{entry.status}</UserText>
        </Text>
      ) : null}
    </li>
  )
}

// Every opening mounts a fresh palette: empty query, no results, first row selected.
export function SearchPalette({ nickname, open, onClose }: Props) {
  return open ? <PaletteBody nickname={nickname} onClose={onClose} /> : null
}

function PaletteBody({ nickname, onClose }: Omit<Props, 'open'>) {
  const t = useT()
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
    <Overlay fixed zIndex={450} backgroundOpacity={0.35} className="palette-backdrop" onMouseDown={onClose}>
      <Paper
        role="dialog"
        aria-modal="true"
        aria-label={t('search.label')}
        className="palette"
        shadow="xl"
        radius="md"
        withBorder
        onMouseDown={(e: React.MouseEvent) => e.stopPropagation()}
        onKeyDown={onKeyDown}
      >
        <TextInput
          ref={input}
          type="search"
          role="combobox"
          variant="unstyled"
          size="md"
          px="md"
          className="palette-input"
          leftSection={<IconSearch size={18} aria-hidden="true" />}
          aria-expanded={results.length > 0}
          aria-controls={listId}
          aria-activedescendant={results.length ? optionId(clamp(active, results.length)) : undefined}
          aria-label={t('search.label')}
          placeholder={t('search.placeholder')}
          value={query}
          onChange={(e) => {
            setQuery(e.currentTarget.value)
            setActive(0)
          }}
        />
        <div className="palette-results">
          {error ? (
            <Text role="alert" size="sm" c="red.8" p="sm">
              {error}
            </Text>
          ) : null}
          {!error && !trimmed ? (
            <Text className="palette-hint" size="sm" c="dimmed">
              {t('search.hint')}
            </Text>
          ) : null}
          {!error && trimmed && searched === trimmed && results.length === 0 ? (
            <Text className="palette-hint" size="sm" c="dimmed">
              {t('search.noResults', { query: trimmed })}
            </Text>
          ) : null}
          <ul id={listId} role="listbox" aria-label={t('search.results')}>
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
          <span>
            <Kbd size="xs">↑↓</Kbd> {t('search.navigate')}
          </span>
          <span>
            <Kbd size="xs">↵</Kbd> {t('search.open')}
          </span>
          <span>
            <Kbd size="xs">Esc</Kbd> {t('search.close')}
          </span>
        </footer>
      </Paper>
    </Overlay>
  )
}
