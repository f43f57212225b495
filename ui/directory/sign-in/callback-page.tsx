import { useEffect, useRef, useState } from 'react'
import { Link, useSearchParams } from 'react-router'
import { completeSignIn } from './complete-sign-in'
import { messageOf, SIGN_IN_FAILED } from './sign-in-texts'
import './sign-in.css'

export const SIGNING_IN = 'Signing you in…'

export function CallbackPage() {
  const [params] = useSearchParams()
  const [progress, setProgress] = useState(SIGNING_IN)
  const [failure, setFailure] = useState<string | null>(null)
  // The pending record is consumed by the first completion; a second run would always fail.
  const ran = useRef(false)
  useEffect(() => {
    if (ran.current) return
    ran.current = true
    completeSignIn(new URLSearchParams(params), setProgress).catch((err: unknown) => setFailure(messageOf(err, SIGN_IN_FAILED)))
  }, [params])
  return (
    <main className="sign-in-page">
      <section className="sign-in-card" aria-live="polite">
        {failure === null ? (
          <>
            <div className="spinner" role="status" aria-label="Loading" />
            <h1>{progress}</h1>
          </>
        ) : (
          <>
            <h1>{SIGN_IN_FAILED}</h1>
            <p role="alert">{failure}</p>
            <Link className="button" to="/login">
              Try again
            </Link>
          </>
        )}
      </section>
    </main>
  )
}
