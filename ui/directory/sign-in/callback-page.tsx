import { Button, Loader } from '@mantine/core'
import { useEffect, useRef, useState } from 'react'
import { Link, useSearchParams } from 'react-router'
import { useT } from '../../core'
import { completeSignIn } from './complete-sign-in'
import { SignInCard } from './sign-in-card'
import { messageOf, signInText } from './sign-in-texts'

export function CallbackPage() {
  const t = useT('directory')
  const [params] = useSearchParams()
  const [progress, setProgress] = useState<string | null>(null)
  const [failure, setFailure] = useState<string | null>(null)
  // The pending record is consumed by the first completion; a second run would always fail.
  const ran = useRef(false)
  useEffect(() => {
    if (ran.current) return
    ran.current = true
    completeSignIn(new URLSearchParams(params), setProgress).catch((err: unknown) => setFailure(messageOf(err, signInText('failed'))))
  }, [params])
  if (failure !== null) {
    return (
      <SignInCard heading={t('signin.failed')} alert={failure}>
        <Button component={Link} to="/login">
          {t('signin.tryAgain')}
        </Button>
      </SignInCard>
    )
  }
  return <SignInCard heading={progress ?? t('signin.signingIn')} before={<Loader role="status" aria-label={t('signin.loading')} />} />
}
