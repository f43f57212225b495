import { useEffect, useState } from 'react'
import { hostVersion, insideHost } from '../core'

export const PRODUCT_NAME = 'Quelt Desk'
export const IN_BROWSER = 'Running in the browser'

type VersionState = { kind: 'loading' } | { kind: 'ready'; version: string } | { kind: 'failed'; message: string }

function useHostVersion(): VersionState | null {
  const hosted = insideHost()
  const [state, setState] = useState<VersionState>({ kind: 'loading' })
  useEffect(() => {
    if (!hosted) return
    let live = true
    hostVersion().then(
      (version) => live && setState({ kind: 'ready', version }),
      (err: unknown) => live && setState({ kind: 'failed', message: err instanceof Error ? err.message : String(err) }),
    )
    return () => {
      live = false
    }
  }, [hosted])
  return hosted ? state : null
}

export function StartPage() {
  const version = useHostVersion()
  return (
    <main className="start-page">
      <h1>{PRODUCT_NAME}</h1>
      <p data-testid="host-version">
        {version === null && IN_BROWSER}
        {version?.kind === 'loading' && '…'}
        {version?.kind === 'ready' && `Version ${version.version}`}
        {version?.kind === 'failed' && version.message}
      </p>
    </main>
  )
}
