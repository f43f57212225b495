import { expect, test } from 'vitest'
import { optionsOf, optionValue } from './custom-fields-editor'
import { searchAttributes } from './attribute-page'

const attr = (name: string, attribute_type: string) => ({
  id: name,
  name,
  description: '',
  attribute_type,
  entry_type: 'Custom',
  entry_status: 'Active',
})

test('the attribute search matches the type name as well', () => {
  const page = [attr('Work', 'Email'), attr('Mobile', 'Phone Number')]
  expect(searchAttributes(page, 'phone').map((a) => a.id)).toEqual(['Mobile'])
  expect(searchAttributes(page, '  ').length).toBe(2)
  expect(searchAttributes(page, 'inactive')).toEqual([])
})

test('option values come from labels and plain-text options read as uncoloured options', () => {
  expect(optionValue('Very High')).toBe('very_high')
  expect(optionsOf({ options: ['Low', { label: 'Very High', value: 'very_high', color: '#f00', is_active: true }] })).toEqual([
    { label: 'Low', value: 'low', color: '', is_active: true },
    { label: 'Very High', value: 'very_high', color: '#f00', is_active: true },
  ])
})
