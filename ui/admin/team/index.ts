// The team's public face inside the admin area: what other areas mount and the frame wiring.
export { wireAvailability } from './availability/wiring'
export { availabilityStore, createAvailabilityStore, type AvailabilityStore } from './availability/availability-store'
export { useAvailability } from './availability/use-availability'
export { dutyDuration, endReasonLabel, presenceLabel, type PresenceLabel } from './availability/availability-rules'
export { TeamsPanel, useAgentTeams, type TeamsPanelProps } from './components/teams-panel'
export { OnDutyPanel, useAgentAvailability } from './components/on-duty-panel'
export { DutySessionsDialog } from './components/duty-sessions-dialog'
