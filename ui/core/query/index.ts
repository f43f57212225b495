export { serviceKey, keyPrefix, workspaceOfKey, type ServiceKey, type KeyArgs } from './query-keys'
export { singleFlight, argumentsKey } from './single-flight'
export { queryClient, createQueryClient, refetchMounted, dropOtherWorkspaces, STALE_MS } from './query-client'
export {
  onLiveEvent,
  applyLiveEvent,
  invalidatedBy,
  RESYNC_EVENT,
  type LiveEvent,
  type LiveEventRule,
  type LiveEventContext,
} from './hub-invalidation'
export { serviceData, ServiceError } from './service-data'
