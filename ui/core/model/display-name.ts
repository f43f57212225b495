export interface NamedPerson {
  first_name?: unknown
  last_name?: unknown
  username?: unknown
  name?: unknown
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

export function displayName(person: NamedPerson | null | undefined): string {
  if (!person) return 'User'
  const full = `${text(person.first_name)} ${text(person.last_name)}`.trim()
  return full || text(person.username) || text(person.name) || 'User'
}

export function displayInitial(person: NamedPerson | null | undefined): string {
  const first = Array.from(displayName(person))[0]
  return first ? first.toUpperCase() : 'U'
}
