import { Button, Group, Text } from '@mantine/core'
import { useEffect, useState } from 'react'
import { i18n } from '../../i18n/i18n'
import { useT } from '../../i18n/language'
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
  return i18n.t('update.available', { ns: 'core', version, current: currentVersion })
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
  const t = useT()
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
      setError(failure instanceof Error && failure.message ? failure.message : t('update.failed'))
      setInstalling(false)
    }
  }

  return (
    <Group className="update-banner" role="status" data-testid="update-banner" gap="sm" px="md" py={6} wrap="wrap">
      <Text size="sm" fw={500} className="update-banner-text">
        {t('update.available', { version, current: currentVersion })}
      </Text>
      {installing ? (
        <UpdateProgress progress={progress} />
      ) : (
        <Group gap="xs">
          <Button size="compact-sm" onClick={() => void updateNow()} data-testid="update-now">
            {t('update.now')}
          </Button>
          <Button size="compact-sm" variant="default" onClick={later} data-testid="update-later">
            {t('update.later')}
          </Button>
        </Group>
      )}
      {error !== null && (
        <Text size="sm" c="red.8" className="update-banner-error" role="alert" data-testid="update-error">
          {error}
        </Text>
      )}
    </Group>
  )
}
