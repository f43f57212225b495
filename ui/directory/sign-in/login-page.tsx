import { useCallback, useEffect, useRef, useState } from 'react'
import { useSearchParams } from 'react-router'
import { invoke, platformKind } from '../../core'
import { handleWebAuthResult } from './web-auth-result'
import { startSignIn } from './start-sign-in'
import { setSignInError, useSignInError } from './sign-in-error'
import { authHostName } from './sign-in-settings'
import { messageOf } from './sign-in-texts'
import './sign-in.css'

export const REOPEN_AFTER_MS = 20_000
export const TEXTS = {
  cancelledHeading: 'Sign-in was cancelled',
  cancelledText: 'Sign-in was cancelled. Try again.',
  errorHeading: "Sign-in didn't finish",
  tryAgain: 'Try again',
  waitingHeading: 'Finish signing in in your browser',
  waitingText: 'We opened Quelt sign-in outside the app so your saved password is available. Come back here',
  waitingTextEnd: "when you're done.",
  openAgain: 'Open the browser again',
  redirectingHeading: 'Redirecting to sign-in…',
  startFailed: 'Failed to start login',
} as const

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
      setOwnError(messageOf(err, TEXTS.startFailed))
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

function Logo() {
  return <img className="sign-in-logo" src="/favicon.svg" alt="Quelt Desk" />
}

export function LoginPage() {
  const [params] = useSearchParams()
  const { phase, ownError, reopen, run } = useSignInStart(params.get('next'))
  const sharedError = useSignInError()
  const error = ownError ?? sharedError
  const retry = (
    <button type="button" className="button" onClick={() => void run()}>
      {TEXTS.tryAgain}
    </button>
  )
  let content
  if (phase === 'cancelled' && !error) {
    content = (
      <>
        <h1>{TEXTS.cancelledHeading}</h1>
        <p>{TEXTS.cancelledText}</p>
        {retry}
      </>
    )
  } else if (error) {
    content = (
      <>
        <h1>{TEXTS.errorHeading}</h1>
        <p role="alert">{error}</p>
        {retry}
      </>
    )
  } else if (phase === 'waiting') {
    content = (
      <>
        <h1>{TEXTS.waitingHeading}</h1>
        <p>
          {TEXTS.waitingText}
          <br />
          {TEXTS.waitingTextEnd}
        </p>
        {reopen ? (
          <button type="button" className="button" onClick={() => void run()}>
            {TEXTS.openAgain}
          </button>
        ) : (
          <div className="spinner" role="status" aria-label="Waiting for the browser" />
        )}
      </>
    )
  } else {
    content = (
      <>
        <div className="spinner" role="status" aria-label="Loading" />
        <h1>{TEXTS.redirectingHeading}</h1>
        <p>{`One moment — sending you to ${authHostName()}.`}</p>
      </>
    )
  }
  return (
    <main className="sign-in-page">
      <section className="sign-in-card" aria-live="polite">
        <Logo />
        {content}
      </section>
    </main>
  )
}
