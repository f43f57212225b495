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
export {
  connectionState,
  subscribeConnection,
  onServiceBack,
  setReachabilityProbe,
  reportAnswer,
  reportUnreachable,
  checkReachability,
  useConnection,
  resetConnection,
  PROBE_INTERVAL_MS,
  type ConnectionState,
} from './connection'
