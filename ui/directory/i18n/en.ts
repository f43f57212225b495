// The directory area's English messages; keys are looked up with useT('directory').
export const en = {
  'rail.contacts': 'Contacts',
  'rail.organizations': 'Orgs',
} as const
