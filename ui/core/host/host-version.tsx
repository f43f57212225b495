import { useEffect, useState } from 'react'
import { hostVersion } from './app-version'
import { insideHost } from './bridge'
import { useT } from '../i18n/language'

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

// The host's version as the bridge reports it, or the bridge's error; a plain browser says so.
export function HostVersion() {
  const version = useHostVersion()
  const t = useT()
  return (
    <p data-testid="host-version" className="host-version">
      {version === null && t('host.inBrowser')}
      {version?.kind === 'loading' && '…'}
      {version?.kind === 'ready' && t('host.version', { version: version.version })}
      {version?.kind === 'failed' && version.message}
    </p>
  )
}
