import { useEffect, useState } from 'react'
import { platformKind } from '../../host'
import { checkForUpdate } from '../api/check-for-update'
import { readDismissedVersion, storeDismissedVersion } from '../model/dismissed'
import type { InstallProgress, UpdateCheckOutcome } from '../model/update'
import { UpdateProgress } from './update-progress'

export const FIRST_CHECK_DELAY_MS = 8000
export const CHECK_INTERVAL_MS = 21_600_000
export const UPDATE_NOW_LABEL = 'Update now'
export const LATER_LABEL = 'Later'
export const INSTALL_FAILED_TEXT = 'The update could not be installed.'

type Offer = Extract<UpdateCheckOutcome, { status: 'update' }>

export function bannerText(version: string, currentVersion: string): string {
  return `Quelt Desk ${version} is available (you have ${currentVersion})`
}

// Checks 8 s after start and every 6 hours after that; failures stay silent here.
function useUpdateOffer(check: () => Promise<UpdateCheckOutcome>): Offer | null {
  const [offer, setOffer] = useState<Offer | null>(null)
  useEffect(() => {
    if (platformKind() !== 'Desktop') return
    let active = true
    let interval: ReturnType<typeof setInterval> | undefined
    const run = async () => {
      const outcome = await check()
      if (active && outcome.status === 'update') setOffer(outcome)
    }
    const first = setTimeout(() => {
      void run()
      interval = setInterval(() => void run(), CHECK_INTERVAL_MS)
    }, FIRST_CHECK_DELAY_MS)
    return () => {
      active = false
      clearTimeout(first)
      clearInterval(interval)
    }
  }, [check])
  return offer
}

export function UpdateBanner({ check = checkForUpdate }: { check?: () => Promise<UpdateCheckOutcome> }) {
  const offer = useUpdateOffer(check)
  const [dismissed, setDismissed] = useState(readDismissedVersion)
  const [installing, setInstalling] = useState(false)
  const [progress, setProgress] = useState<InstallProgress>(null)
  const [error, setError] = useState<string | null>(null)

  if (!offer || offer.update.version === dismissed) return null
  const { version, currentVersion } = offer.update

  const later = () => {
    storeDismissedVersion(version)
    setDismissed(version)
  }
  const updateNow = async () => {
    setInstalling(true)
    setError(null)
    setProgress(null)
    try {
      await offer.install(setProgress)
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : INSTALL_FAILED_TEXT)
      setInstalling(false)
    }
  }

  return (
    <div className="update-banner" role="status" data-testid="update-banner">
      <span className="update-banner-text">{bannerText(version, currentVersion)}</span>
      {installing ? (
        <UpdateProgress progress={progress} />
      ) : (
        <>
          <button type="button" className="primary" onClick={() => void updateNow()} data-testid="update-now">
            {UPDATE_NOW_LABEL}
          </button>
          <button type="button" onClick={later} data-testid="update-later">
            {LATER_LABEL}
          </button>
        </>
      )}
      {error !== null && (
        <div className="update-banner-error" role="alert" data-testid="update-error">
          {error}
        </div>
      )}
    </div>
  )
}
