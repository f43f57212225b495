export const coreEn = {
  password: 'Password',
  confirmPassword: 'Confirm Password',
  'Please enter without country code.': 'Please enter without country code.',
  create: 'Create',
  total: 'Total',
  address: 'Address',
  back: 'Back',
  'action.retry': 'Retry',
  'priority.low': 'Low',
  'priority.medium': 'Medium',
  'priority.high': 'High',
  'priority.urgent': 'Urgent',
} as const
