import { act, render, screen } from '@testing-library/react'
import { beforeEach, describe, expect, it } from 'vitest'
import { displayName } from '../model/display-name'
import { saveTokens } from './tokens'
import { fakeJwt } from './testing/fake-jwt'
import { currentUser, setCurrentUser, useCurrentUser, userOrClaims, type UserRecord } from './user-record'

const ADA: UserRecord = { id: 'u1', first_name: 'Ada', last_name: 'Admin', username: 'admin', name: '', email: 'admin@demo.test', avatar_url: '' }

function Greeting() {
  const user = useCurrentUser()
  return <p>{user ? displayName(user) : 'signed out'}</p>
}

beforeEach(() => {
  localStorage.clear()
})

describe('signed-in user record', () => {
  it('rewrites the "user" key on every change and removes it when set to nothing', () => {
    setCurrentUser(ADA)
    expect(JSON.parse(localStorage.getItem('user') ?? 'null')).toEqual(ADA)
    setCurrentUser({ ...ADA, first_name: 'Ida' })
    expect(currentUser()?.first_name).toBe('Ida')
    setCurrentUser(null)
    expect(localStorage.getItem('user')).toBeNull()
  })

  it('re-renders subscribers on change', () => {
    render(<Greeting />)
    expect(screen.getByText('signed out')).toBeTruthy()
    act(() => setCurrentUser(ADA))
    expect(screen.getByText('Ada Admin')).toBeTruthy()
    act(() => setCurrentUser(null))
    expect(screen.getByText('signed out')).toBeTruthy()
  })

  it.each([
    { name: 'unparsable JSON', stored: '{oops' },
    { name: 'a JSON array', stored: '[1,2]' },
  ])('treats $name in the store as no user', ({ stored }) => {
    localStorage.setItem('user', stored)
    expect(currentUser()).toBeNull()
  })

  it('falls back to the access token claims without a stored record', () => {
    saveTokens(fakeJwt({ sub: 'u1', username: 'claimed' }), 'r')
    expect(displayName(userOrClaims())).toBe('claimed')
    setCurrentUser(ADA)
    expect(displayName(userOrClaims())).toBe('Ada Admin')
  })
})
