export interface NamedPerson {
  first_name?: unknown
  last_name?: unknown
  username?: unknown
  name?: unknown
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

// The name a person goes by, or the empty text when the record names nobody.
export function personName(person: NamedPerson | null | undefined): string {
  if (!person) return ''
  const full = `${text(person.first_name)} ${text(person.last_name)}`.trim()
  return full || text(person.username) || text(person.name)
}

export function displayName(person: NamedPerson | null | undefined): string {
  return personName(person) || 'User'
}

export function displayInitial(person: NamedPerson | null | undefined): string {
  const first = Array.from(displayName(person))[0]
  return first ? first.toUpperCase() : 'U'
}
