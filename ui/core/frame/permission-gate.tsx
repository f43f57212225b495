import type { ReactNode } from 'react'
import { useNavigate, useParams } from 'react-router'
import { allows } from './permissions'
import { usePermissions } from './use-permissions'

export const GATE_TEXTS = {
  denied: 'Access Denied',
  deniedText: "You don't have permission to view this page. Contact your administrator to request access.",
  deniedSettings: "You don't have permission to view Settings. Contact your administrator to request access.",
  required: 'Permission Required',
  requiredText: 'Your account does not have the necessary role or permission to access this section.',
  whatToDo: 'What to do?',
  contactAdmin: 'Contact your administrator',
  askGrant: 'Ask them to grant you the',
  forRole: 'permission for your role.',
  resource: 'Resource',
  sectionRequested: 'Section requested',
  action: 'Action',
  permissionNeeded: 'Permission needed',
  dashboard: 'Go to Dashboard',
  back: 'Go Back',
} as const

function Spinner() {
  return <div className="spinner" role="status" aria-label="Checking permission" />
}

function Denied({ nickname, resource, action }: { nickname: string; resource: string; action: string }) {
  const navigate = useNavigate()
  const key = `${resource}:${action}`
  return (
    <section className="access-denied" aria-labelledby="access-denied-title">
      <h1 id="access-denied-title">{GATE_TEXTS.denied}</h1>
      <p>{GATE_TEXTS.deniedText}</p>
      <div className="panel">
        <h2>{GATE_TEXTS.required}</h2>
        <p>{GATE_TEXTS.requiredText}</p>
        <span className="badge">{key}</span>
      </div>
      <div className="panel">
        <h2>{GATE_TEXTS.whatToDo}</h2>
        <p>{GATE_TEXTS.contactAdmin}</p>
        <p>
          {GATE_TEXTS.askGrant} <code>{key}</code> {GATE_TEXTS.forRole}
        </p>
      </div>
      <div className="panel">
        <h2>{GATE_TEXTS.resource}</h2>
        <p>{resource}</p>
        <p>{GATE_TEXTS.sectionRequested}</p>
      </div>
      <div className="panel">
        <h2>{GATE_TEXTS.action}</h2>
        <p>{action}</p>
        <p>{GATE_TEXTS.permissionNeeded}</p>
      </div>
      <div className="gate-actions">
        <button type="button" className="button" onClick={() => void navigate(`/${nickname}/dashboard`)}>
          {GATE_TEXTS.dashboard}
        </button>
        <button type="button" className="button secondary" onClick={() => void navigate(-1)}>
          {GATE_TEXTS.back}
        </button>
      </div>
    </section>
  )
}

interface GateProps {
  resource: string
  action?: string
  /** The settings pages deny with their own shorter text. */
  settings?: boolean
  children: ReactNode
}

export function PermissionGate({ resource, action = 'read', settings = false, children }: GateProps) {
  const { nickname = '' } = useParams()
  const state = usePermissions(nickname)
  if (state.kind === 'pending') return <Spinner />
  if (allows(state.set, resource, action)) return <>{children}</>
  if (settings) {
    return (
      <section className="access-denied" aria-labelledby="access-denied-title">
        <h1 id="access-denied-title">{GATE_TEXTS.denied}</h1>
        <p>{GATE_TEXTS.deniedSettings}</p>
      </section>
    )
  }
  return <Denied nickname={nickname} resource={resource} action={action} />
}
