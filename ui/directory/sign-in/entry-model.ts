import { personName, type NamedPerson, type WorkspaceRecord } from '../../core'

// The entry page names a signed-in person with whatever a bare token offers, down to the e-mail.
export function entryName(person: (NamedPerson & { email?: unknown }) | null): string {
  return personName(person) || (typeof person?.email === 'string' ? person.email.trim() : '')
}

export function initials(name: string): string {
  const letters = name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => Array.from(word)[0] ?? '')
    .join('')
  return letters ? letters.toUpperCase() : '?'
}

// Return to the workspace last opened on this device when it is still among the user's.
export function chooseWorkspace(list: readonly WorkspaceRecord[], rememberedId: string | null): WorkspaceRecord | null {
  return list.find((w) => rememberedId !== null && w.id === rememberedId) ?? list[0] ?? null
}

export function rememberedWorkspaceId(store: Storage): string | null {
  for (let i = 0; i < store.length; i += 1) {
    const key = store.key(i)
    if (!key?.endsWith('_organization')) continue
    try {
      const value: unknown = JSON.parse(store.getItem(key) ?? '')
      const id = value !== null && typeof value === 'object' ? (value as Record<string, unknown>)['id'] : null
      if (typeof id === 'string' && id) return id
    } catch {
      // Not a record; keep looking.
    }
  }
  return null
}
