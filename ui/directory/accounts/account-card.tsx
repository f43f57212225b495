import { ActionIcon, Alert, Box, Card, Center, Group, Stack, Text, Title } from '@mantine/core'
import { IconArrowLeft } from '@tabler/icons-react'
import type { ReactNode } from 'react'
import type { Json } from './account-rules'

/** The answer's body when it is JSON; anything else reads as an empty object. */
export async function answerOf(response: Response): Promise<Json> {
  if (!(response.headers.get('content-type') ?? '').includes('json')) return {}
  const body: unknown = await response.json().catch(() => null)
  return body !== null && typeof body === 'object' && !Array.isArray(body) ? (body as Json) : {}
}

export function withQuery(path: string, query: Record<string, string | null | undefined>): string {
  const params = new URLSearchParams()
  for (const [key, value] of Object.entries(query)) if (value) params.set(key, value)
  const text = params.toString()
  return text ? `${path}?${text}` : path
}

interface Props {
  title: string
  text?: ReactNode
  back?: { label: string; onClick: () => void }
  error?: string | null
  note?: string | null
  children: ReactNode
  width?: number
}

// The frame of the pages outside a workspace: one card, a back arrow, the heading and the messages.
export function AccountCard({ title, text, back, error, note, children, width = 440 }: Props) {
  return (
    <Center mih="100vh" p="md" bg="var(--mantine-color-body)">
      <Card withBorder shadow="sm" radius="md" p="xl" w="100%" maw={width}>
        <Stack gap="md">
          <Group gap="xs" wrap="nowrap">
            {back && (
              <ActionIcon variant="subtle" aria-label={back.label} title={back.label} onClick={back.onClick}>
                <IconArrowLeft size={18} />
              </ActionIcon>
            )}
            <Title order={2} size="h3">
              {title}
            </Title>
          </Group>
          {text && (
            <Text size="sm" c="dimmed">
              {text}
            </Text>
          )}
          {error && (
            <Alert color="red" role="alert" style={{ whiteSpace: 'pre-line' }}>
              {error}
            </Alert>
          )}
          {note && (
            <Alert color="green" role="status">
              {note}
            </Alert>
          )}
          <Box>{children}</Box>
        </Stack>
      </Card>
    </Center>
  )
}
