export type { HostEvent, HostBridge } from './bridge'
export { insideHost } from './bridge'
export { invoke, HostUnavailableError } from './invoke'
export { listen, type Unlisten } from './listen'
export { platformKind, platformKindFor, type PlatformKind } from './platform'
export { HostVersion, IN_BROWSER } from './host-version'
export { hostVersion, applicationVersion, FALLBACK_VERSION, type ApplicationVersion } from './app-version'
export { installHostBridge, removeHostBridge } from './testing'
export { setUnreadCount, UNREAD_BADGE_COMMAND } from './unread-badge'
export {
  desktopPresence,
  onPresenceChange,
  PRESENCE_EVENT,
  type DesktopPresence,
  type PresenceChange,
  type PresenceCause,
} from './presence'
