// The people-and-links functions of a ticket, for the detail panel and the board.
export { ParticipantsPanel, AddParticipantDialog, orderParticipants } from './participants-panel'
export { ForwardDialog } from './forward-dialog'
export { LinkedWork, LinkStatusPill } from './linked-work'
export { HandOffDialog } from './hand-off-dialog'
export { inProject, lockingRef, appName, handOffTitleHint, canPassToProject, HAND_OFF_TITLE } from './links-model'
export { loadParticipants, loadLinks, type PersonOption } from './people-data'
