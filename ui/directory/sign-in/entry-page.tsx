import { useEffect, useState } from 'react'
import { useNavigate } from 'react-router'
import {
  accountApi,
  clearTokens,
  currentUser,
  HostVersion,
  listWorkspaces,
  saveWorkspaceRecord,
  setCurrentUser,
  tokens,
  userOrClaims,
  type UserRecord,
} from '../../core'
import { chooseWorkspace, entryName, initials, rememberedWorkspaceId } from './entry-model'
import { dashboardPath } from './open-workspace'
import './sign-in.css'

export const ENTRY_TEXTS = {
  signIn: 'Sign In',
  getStarted: 'Get Started',
  getStartedNow: 'Get Started Now',
  goToDashboard: 'Go to Dashboard',
  loading: 'Loading...',
  wait: 'Please wait...',
} as const

interface ShownUser {
  name: string
  email: string
  avatar: string
}

function shownFrom(person: Partial<UserRecord> | null): ShownUser | null {
  if (!tokens()) return null
  const email = typeof person?.email === 'string' ? person.email : ''
  return { name: entryName(person), email, avatar: typeof person?.avatar_url === 'string' ? person.avatar_url : '' }
}

const PROFILE_FIELDS = ['id', 'first_name', 'last_name', 'username', 'email', 'avatar_url'] as const

async function refreshedUser(): Promise<Partial<UserRecord> | null> {
  const response = await accountApi.profile({ onSignInEnded: clearTokens })
  if (!response.ok) return userOrClaims()
  const body: unknown = await response.json().catch(() => null)
  const wrapped = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {}
  const source = (wrapped['data'] ?? wrapped) as Record<string, unknown>
  const merged: Record<string, unknown> = { ...(currentUser() ?? {}) }
  for (const key of PROFILE_FIELDS) if (key in source) merged[key] = source[key]
  setCurrentUser(merged as UserRecord)
  return merged as Partial<UserRecord>
}

function useEntryUser(): ShownUser | null {
  const [shown, setShown] = useState<ShownUser | null>(() => shownFrom(userOrClaims()))
  useEffect(() => {
    if (!tokens()) return
    let live = true
    refreshedUser().then(
      (person) => live && setShown(shownFrom(person)),
      () => live && setShown(shownFrom(userOrClaims())),
    )
    return () => {
      live = false
    }
  }, [])
  return shown
}

function useEnterWorkspace(): { busy: boolean; enter: () => void } {
  const navigate = useNavigate()
  const [busy, setBusy] = useState(false)
  const enter = () => {
    if (!tokens()) {
      void navigate('/login')
      return
    }
    setBusy(true)
    void (async () => {
      try {
        const chosen = chooseWorkspace((await listWorkspaces()) ?? [], rememberedWorkspaceId(localStorage))
        if (!chosen?.nick_name) {
          await navigate('/organization/create')
          return
        }
        saveWorkspaceRecord(chosen)
        await navigate(dashboardPath(chosen.nick_name))
      } catch {
        await navigate('/login')
      } finally {
        setBusy(false)
      }
    })()
  }
  return { busy, enter }
}

function UserBadge({ user }: { user: ShownUser }) {
  return (
    <span className="entry-user" title={user.email}>
      <span className="entry-avatar" aria-hidden="true">
        {user.avatar ? <img src={user.avatar} alt="" /> : initials(user.name)}
      </span>
      <span>{user.name}</span>
    </span>
  )
}

export function EntryPage() {
  const navigate = useNavigate()
  const user = useEntryUser()
  const { busy, enter } = useEnterWorkspace()
  return (
    <>
      <header className="entry-header">
        <strong>Quelt Desk</strong>
        <nav className="entry-actions" aria-label="Account">
          {user ? (
            <>
              <UserBadge user={user} />
              <button type="button" className="button" onClick={enter} disabled={busy}>
                {busy ? ENTRY_TEXTS.loading : ENTRY_TEXTS.goToDashboard}
              </button>
            </>
          ) : (
            <>
              <button type="button" className="button secondary" onClick={() => void navigate('/login')}>
                {ENTRY_TEXTS.signIn}
              </button>
              <button type="button" className="button" onClick={enter} disabled={busy}>
                {busy ? ENTRY_TEXTS.wait : ENTRY_TEXTS.getStarted}
              </button>
            </>
          )}
        </nav>
      </header>
      <main className="entry-main">
        <h1>Every customer conversation, one shared desk</h1>
        <p>Work a shared inbox, chat live with customers, and keep your team on the same page.</p>
        <ul>
          <li>Shared ticket inbox with live updates</li>
          <li>Contacts and customer organizations in one directory</li>
          <li>Dashboards and reports for the whole team</li>
        </ul>
        <button type="button" className="button" onClick={enter} disabled={busy}>
          {busy ? ENTRY_TEXTS.wait : ENTRY_TEXTS.getStartedNow}
        </button>
        {!user && (
          <p>
            <button type="button" className="button secondary" onClick={() => void navigate('/signup')}>
              Create an account
            </button>{' '}
            <button type="button" className="button secondary" onClick={() => void navigate('/forgot-password')}>
              Forgot your password?
            </button>
          </p>
        )}
      </main>
      <footer className="entry-footer">
        <p>Quelt Desk</p>
        <HostVersion />
      </footer>
    </>
  )
}
