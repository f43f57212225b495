import { afterEach, beforeEach, expect, it } from 'vitest'
import { operationTable, type OperationRow } from '../testing/operation-table'
import { RECORDED_NICKNAME as N, RECORDED_WORKSPACE_ID as W } from '../testing/request-recorder'
import { countryApi, currencyApi, notificationsApi, permissionsApi, storageUsageApi, workspaceMembershipApi } from './index'

const rows: OperationRow[] = [
  ['notifications.list', () => notificationsApi.list(N), `GET /api/notifications?organization_id=${W}&page=1&limit=50`],
  [
    'notifications.list unread',
    () => notificationsApi.list(N, { unread: true }),
    `GET /api/notifications?organization_id=${W}&page=1&limit=50&unread=true`,
  ],
  ['notifications.markRead', () => notificationsApi.markRead(N, { notification_id: 'n1' }), 'POST /api/notifications/n1/read'],
  ['notifications.markAllRead', () => notificationsApi.markAllRead(N), `POST /api/notifications/read-all?organization_id=${W}`],
  ['notifications.clearAll', () => notificationsApi.clearAll(N), `DELETE /api/notifications?organization_id=${W}`],
  ['notifications.clearAll read', () => notificationsApi.clearAll(N, { read: true }), `DELETE /api/notifications?organization_id=${W}&read=true`],
  ['notifications.remove', () => notificationsApi.remove(N, { notification_id: 'n1' }), 'DELETE /api/notifications/n1'],
  [
    'workspaceMembership.validateUserOrganization',
    () => workspaceMembershipApi.validateUserOrganization(N),
    `GET /api/auth/validate-user-details?organization_id=${W}`,
  ],
  ['permissions.getAll', () => permissionsApi.getAll(N), 'GET /api/permissions'],
  ['permissions.getRolePermissions', () => permissionsApi.getRolePermissions(N, { role_id: 'R1' }), 'GET /api/role-permissions/R1'],
  [
    'permissions.assignToRole',
    () => permissionsApi.assignToRole(N, { role_id: 'R1', body: { permission_ids: ['p1'] } }),
    'PUT /api/role-permissions/R1',
    'json',
  ],
  ['permissions.getMyPermissions', () => permissionsApi.getMyPermissions(N), `GET /api/permissions/me?organization_id=${W}`],
  ['storageUsage.usage', () => storageUsageApi.usage(N), `GET /api/organizations/${W}/storage?top=10`],
  ['country.getAddressPhoneFilter', () => countryApi.getAddressPhoneFilter(N), 'GET /api/country/address_phone_filter'],
  [
    'country.validatePhone',
    () => countryApi.validatePhone(N, { country_id: 'c1', phone_number: '+44 20 7946 0000' }),
    'GET /api/country/validate_phone?country_id=c1&phone_number=%2B44%2020%207946%200000',
  ],
  ['currency.filter', () => currencyApi.filter(N), 'GET /api/currency/filter'],
]

const table = operationTable(
  { it, beforeEach, afterEach, expect },
  {
    notifications: notificationsApi,
    workspaceMembership: workspaceMembershipApi,
    permissions: permissionsApi,
    storageUsage: storageUsageApi,
    country: countryApi,
    currency: currencyApi,
  },
  rows,
)

it('validates membership of a stored workspace only', () => {
  expect(() => workspaceMembershipApi.validateUserOrganization('nowhere')).toThrow('Organization not found')
  expect(table.recorder.sent).toHaveLength(0)
})
