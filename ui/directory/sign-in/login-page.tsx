import { Button, Loader } from '@mantine/core'
import { useCallback, useEffect, useRef, useState } from 'react'
import { useSearchParams } from 'react-router'
import { invoke, platformKind, useT } from '../../core'
import { handleWebAuthResult } from './web-auth-result'
import { startSignIn } from './start-sign-in'
import { setSignInError, useSignInError } from './sign-in-error'
import { authHostName } from './sign-in-settings'
import { SignInCard } from './sign-in-card'
import { messageOf, signInText } from './sign-in-texts'

export const REOPEN_AFTER_MS = 20_000

type Phase = 'redirecting' | 'waiting' | 'cancelled'

async function handOff(url: string, onPhase: (phase: Phase) => void): Promise<void> {
  const kind = platformKind()
  if (kind === 'Web') {
    location.replace(url)
  } else if (kind === 'iOS' || kind === 'Android') {
    const result = await invoke<unknown>('plugin:web-auth|authenticate', { payload: { url, callbackScheme: 'io.quelt.queltdesk' } })
    if (handleWebAuthResult(result) === 'cancelled') onPhase('cancelled')
  } else {
    await invoke('plugin:opener|open_url', { url })
    onPhase('waiting')
  }
}

function useSignInStart(next: string | null) {
  const [phase, setPhase] = useState<Phase>('redirecting')
  const [ownError, setOwnError] = useState<string | null>(null)
  const [reopen, setReopen] = useState(false)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)

  const clearTimer = () => {
    if (timer.current) clearTimeout(timer.current)
    timer.current = null
  }

  const run = useCallback(async () => {
    clearTimer()
    setOwnError(null)
    setSignInError(null)
    setPhase('redirecting')
    setReopen(false)
    try {
      const { url } = await startSignIn(next)
      await handOff(url, (reached) => {
        setPhase(reached)
        if (reached === 'waiting') timer.current = setTimeout(() => setReopen(true), REOPEN_AFTER_MS)
      })
    } catch (err) {
      setOwnError(messageOf(err, signInText('startFailed')))
    }
  }, [next])

  // Opening the page starts one sign-in, even when a development double-mount runs effects twice.
  const began = useRef(false)
  useEffect(() => {
    if (!began.current) {
      began.current = true
      void run()
    }
  }, [run])
  useEffect(() => clearTimer, [])

  return { phase, ownError, reopen, run }
}

export function LoginPage() {
  const t = useT('directory')
  const [params] = useSearchParams()
  const { phase, ownError, reopen, run } = useSignInStart(params.get('next'))
  const sharedError = useSignInError()
  const error = ownError ?? sharedError
  const retry = <Button onClick={() => void run()}>{t('signin.tryAgain')}</Button>
  if (phase === 'cancelled' && !error) {
    return (
      <SignInCard heading={t('signin.cancelledHeading')} text={t('signin.cancelledText')}>
        {retry}
      </SignInCard>
    )
  }
  if (error) {
    return (
      <SignInCard heading={t('signin.errorHeading')} alert={error}>
        {retry}
      </SignInCard>
    )
  }
  if (phase === 'waiting') {
    return (
      <SignInCard heading={t('signin.waitingHeading')} text={t('signin.waitingText')}>
        {reopen ? (
          <Button onClick={() => void run()}>{t('signin.openAgain')}</Button>
        ) : (
          <Loader role="status" aria-label={t('signin.waitingBrowser')} />
        )}
      </SignInCard>
    )
  }
  return (
    <SignInCard
      heading={t('signin.redirectingHeading')}
      text={t('signin.redirectingText', { host: authHostName() })}
      before={<Loader role="status" aria-label={t('signin.loading')} />}
    />
  )
}
