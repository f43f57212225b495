import { describe, expect, it } from 'vitest'
import { displayInitial, displayName } from './display-name'

describe('display name and initial', () => {
  it.each([
    { person: { first_name: 'Ada', last_name: 'Admin', username: 'admin' }, name: 'Ada Admin', initial: 'A' },
    { person: { first_name: '  ada ', last_name: '' }, name: 'ada', initial: 'A' },
    { person: { first_name: '', last_name: 'Lovelace' }, name: 'Lovelace', initial: 'L' },
    { person: { first_name: ' ', last_name: ' ', username: 'agent1', name: 'Agent' }, name: 'agent1', initial: 'A' },
    { person: { username: '', name: 'Support Bot' }, name: 'Support Bot', initial: 'S' },
    { person: { first_name: null, username: 42 }, name: 'User', initial: 'U' },
    { person: {}, name: 'User', initial: 'U' },
    { person: null, name: 'User', initial: 'U' },
    { person: { first_name: 'émile' }, name: 'émile', initial: 'É' },
    { person: { username: '😀smile' }, name: '😀smile', initial: '😀' },
  ])('$name', ({ person, name, initial }) => {
    expect(displayName(person)).toBe(name)
    expect(displayInitial(person)).toBe(initial)
  })
})
