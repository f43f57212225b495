export { notificationsApi } from './notifications-api'
export { workspaceMembershipApi, permissionsApi, storageUsageApi, countryApi, currencyApi } from './workspace-api'
export type * from '../../model/service-records'
