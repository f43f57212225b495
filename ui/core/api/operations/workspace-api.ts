import { json, op } from '../op'
import { validateWorkspaceMembership } from '../membership'
import { requireWorkspaceRecord } from '../workspace-records'
import type { PermissionAssignment } from '../../model/service-records'

export const workspaceMembershipApi = {
  /** Validates the signed-in user for the workspace (its id unless another is given); stores the workspace token it hands out. */
  validateUserOrganization(nickname: string, args: { workspace_id?: string } = {}): Promise<Response> {
    const record = requireWorkspaceRecord(nickname)
    return validateWorkspaceMembership(nickname, args.workspace_id ?? record.id)
  },
}

export const permissionsApi = {
  getAll: op({ method: 'GET', path: '/api/permissions' }),
  getRolePermissions: op({ method: 'GET', path: '/api/role-permissions/{role_id}' }),
  assignToRole: op({ method: 'PUT', path: '/api/role-permissions/{role_id}', body: json<PermissionAssignment>() }),
  getMyPermissions: op({ method: 'GET', path: '/api/permissions/me', query: ['organization_id'] }),
}

export const storageUsageApi = {
  usage: op({ method: 'GET', path: '/api/organizations/{wid}/storage', query: [{ key: 'top', default: 10 }] }),
}

export const countryApi = {
  getAddressPhoneFilter: op({ method: 'GET', path: '/api/country/address_phone_filter' }),
  validatePhone: op({ method: 'GET', path: '/api/country/validate_phone', query: ['country_id', 'phone_number'] }),
}

export const currencyApi = {
  filter: op({ method: 'GET', path: '/api/currency/filter' }),
}
