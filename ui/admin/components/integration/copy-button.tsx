import { ActionIcon, Tooltip } from '@mantine/core'
import { IconCheck, IconCopy } from '@tabler/icons-react'
import { useEffect, useRef, useState } from 'react'
import { notificationCentre, useT } from '../../../core'

export const COPIED_MS = 1500

/** Writes `text` to the clipboard; a tick shows for 1.5 s after a success. */
export function CopyButton({ text, label }: { text: string; label?: string }) {
  const t = useT('integrations')
  const [copied, setCopied] = useState(false)
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined)
  useEffect(() => () => clearTimeout(timer.current), [])
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text)
      notificationCentre.toast(t('copy.done'), t('copy.body'), 'success')
      setCopied(true)
      clearTimeout(timer.current)
      timer.current = setTimeout(() => setCopied(false), COPIED_MS)
    } catch {
      notificationCentre.toast(t('tokens.error'), t('copy.failed'), 'error')
    }
  }
  const name = label ?? t('copy.label')
  return (
    <Tooltip label={name}>
      <ActionIcon variant="subtle" aria-label={name} onClick={() => void copy()} data-copied={copied || undefined}>
        {copied ? <IconCheck size={16} /> : <IconCopy size={16} />}
      </ActionIcon>
    </Tooltip>
  )
}
