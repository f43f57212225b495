// The admin area's English messages; keys are looked up with useT('admin').
export const en = {
  'rail.settings': 'Settings',
} as const
