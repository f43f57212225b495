import { Avatar, Button, Group, Stack, Text } from '@mantine/core'
import { IconPhoto } from '@tabler/icons-react'
import { useRef, useState } from 'react'
import { useT } from '../i18n'
import { reduceImage } from '../model/image-reducer'

export interface LogoPickerProps {
  url: string
  label?: string
  disabled?: boolean
  /** Uploads the reduced file at once and returns the new address; without it the file stays pending. */
  upload?: (file: File) => Promise<string>
  remove?: () => Promise<void>
  onChange?: (url: string) => void
  onPending?: (file: File | null) => void
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : ''
}

/** A square logo with upload, change and remove; chosen pictures go through the image reducer. */
export function LogoPicker({ url, label, disabled, upload, remove, onChange, onPending }: LogoPickerProps) {
  const t = useT()
  const input = useRef<HTMLInputElement>(null)
  const [preview, setPreview] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const shown = preview ?? url

  const choose = async (file: File | undefined) => {
    if (input.current) input.current.value = ''
    if (!file || busy) return
    setBusy(true)
    setError('')
    try {
      const reduced = await reduceImage(file)
      if (upload) {
        const next = await upload(reduced)
        setPreview(null)
        onPending?.(null)
        onChange?.(next)
      } else {
        setPreview(URL.createObjectURL(reduced))
        onPending?.(reduced)
      }
    } catch (e) {
      setError(messageOf(e) || t('logo.unusable'))
    } finally {
      setBusy(false)
    }
  }

  const drop = async () => {
    setError('')
    if (preview) {
      setPreview(null)
      onPending?.(null)
    }
    if (!url) return
    if (!remove) return onChange?.('')
    setBusy(true)
    try {
      await remove()
      onChange?.('')
    } catch (e) {
      setError(messageOf(e) || t('logo.notRemoved'))
    } finally {
      setBusy(false)
    }
  }

  const off = busy || disabled
  return (
    <Group align="flex-start" gap="md">
      <Avatar src={shown || null} size={72} radius="md" alt="">
        <IconPhoto />
      </Avatar>
      <Stack gap={4}>
        <Text fw={600}>{label ?? t('logo.label')}</Text>
        <Text size="xs" c="dimmed">
          {t('logo.hint')}
        </Text>
        <Group gap="xs">
          <Button size="xs" disabled={off} onClick={() => input.current?.click()}>
            {busy ? t('logo.working') : shown ? t('logo.change') : t('logo.upload')}
          </Button>
          {shown ? (
            <Button size="xs" variant="default" disabled={off} onClick={() => void drop()}>
              {t('logo.remove')}
            </Button>
          ) : null}
        </Group>
        <input
          ref={input}
          type="file"
          hidden
          accept="image/png,image/jpeg,image/webp,image/gif"
          data-testid="logo-file"
          onChange={(e) => void choose(e.target.files?.[0])}
        />
        {error ? (
          <Text size="xs" c="red" role="alert">
            {error}
          </Text>
        ) : null}
      </Stack>
    </Group>
  )
}
