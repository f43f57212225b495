export interface PermissionEntry {
  resource: string
  action: string
}

export interface PermissionSet {
  permissions: PermissionEntry[]
  isOwner: boolean
}

export const NO_PERMISSIONS: PermissionSet = { permissions: [], isOwner: false }

function isEntry(value: unknown): value is PermissionEntry {
  if (value === null || typeof value !== 'object') return false
  const entry = value as Record<string, unknown>
  return typeof entry['resource'] === 'string' && typeof entry['action'] === 'string'
}

// A missing list counts as empty and a missing owner flag as false.
export function permissionSetFrom(body: unknown): PermissionSet {
  const data = body !== null && typeof body === 'object' ? (body as Record<string, unknown>)['data'] : null
  if (data === null || typeof data !== 'object') return NO_PERMISSIONS
  const record = data as Record<string, unknown>
  const list = Array.isArray(record['permissions']) ? record['permissions'].filter(isEntry) : []
  return { permissions: list, isOwner: record['is_owner'] === true }
}

export function allows(set: PermissionSet, resource: string, action = 'read'): boolean {
  return set.isOwner || set.permissions.some((p) => p.resource === resource && p.action === action)
}
