import { Avatar, Button, FileButton, Group, Stack, Text } from '@mantine/core'
import { IconPhoto } from '@tabler/icons-react'
import { useEffect, useRef, useState } from 'react'
import { useT } from '../i18n/language'
import { reducePicture } from '../model/reduce-picture'

export interface LogoPickerProps {
  logoUrl: string
  onLogoUrl: (url: string) => void
  /** Without `upload` the reduced file is kept for the screen to upload after saving. */
  onPending?: (file: File | null) => void
  upload?: (file: File) => Promise<string>
  remove?: () => Promise<void>
  label?: string
  disabled?: boolean
}

/** A square logo with upload, change and remove; chosen pictures are reduced off the page's thread. */
export function LogoPicker({ logoUrl, onLogoUrl, onPending, upload, remove, label, disabled }: LogoPickerProps) {
  const t = useT()
  const [preview, setPreview] = useState('')
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const reset = useRef<() => void>(null)
  useEffect(() => () => (preview ? URL.revokeObjectURL(preview) : undefined), [preview])

  const choose = async (file: File | null) => {
    reset.current?.()
    if (!file) return
    setBusy(true)
    setError('')
    try {
      const reduced = await reducePicture(file)
      if (upload) {
        onLogoUrl(await upload(reduced))
        setPreview('')
        onPending?.(null)
      } else {
        setPreview(URL.createObjectURL(reduced))
        onPending?.(reduced)
      }
    } catch (err) {
      setError((err as Error).message || t('logo.unusable'))
    } finally {
      setBusy(false)
    }
  }
  const drop = async () => {
    setError('')
    if (preview) {
      setPreview('')
      onPending?.(null)
    }
    if (!logoUrl) return
    if (!remove) return onLogoUrl('')
    setBusy(true)
    try {
      await remove()
      onLogoUrl('')
    } catch (err) {
      setError((err as Error).message || t('logo.notRemoved'))
    } finally {
      setBusy(false)
    }
  }
  const shown = preview || logoUrl
  return (
    <Group align="flex-start">
      <Avatar src={shown || null} size={72} radius="md" alt="">
        <IconPhoto />
      </Avatar>
      <Stack gap={4}>
        <Text fw={600}>{label ?? t('logo.label')}</Text>
        <Text size="xs" c="dimmed">
          {t('logo.hint')}
        </Text>
        <Group gap="xs">
          <FileButton
            resetRef={reset}
            onChange={(f) => void choose(f)}
            accept="image/png,image/jpeg,image/webp,image/gif"
            disabled={busy || disabled}
          >
            {(props) => (
              <Button size="xs" variant="light" {...props} disabled={busy || disabled}>
                {busy ? t('logo.working') : shown ? t('logo.change') : t('logo.upload')}
              </Button>
            )}
          </FileButton>
          {shown ? (
            <Button size="xs" variant="subtle" color="red" onClick={() => void drop()} disabled={busy || disabled}>
              {t('logo.remove')}
            </Button>
          ) : null}
        </Group>
        {error ? (
          <Text size="xs" c="red" role="alert">
            {error}
          </Text>
        ) : null}
      </Stack>
    </Group>
  )
}
