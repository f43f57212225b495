// The insights area's English messages; keys are looked up with useT('insights').
export const en = {
  'rail.dashboard': 'Dashboard',
  'rail.reports': 'Reports',
  'page.dashboard': 'Dashboard',
} as const
