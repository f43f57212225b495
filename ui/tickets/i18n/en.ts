// The tickets area's English messages; keys are looked up with useT('tickets').
export const en = {
  'rail.tickets': 'Tickets',
} as const
