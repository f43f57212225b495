import { Avatar, Card, Group, Skeleton, Stack, Table, Text, Title } from '@mantine/core'
import { IconLock } from '@tabler/icons-react'
import { useState } from 'react'
import { useParams } from 'react-router'
import { accountApi, LogoPicker, saveWorkspaceRecord, usePermissions, UserText, useT, workspaceRecord } from '../../../core'

async function failure(res: Response, fallback: string): Promise<Error> {
  const body = (await res.json().catch(() => null)) as { message?: string } | null
  return new Error(body?.message || fallback)
}

// The rest of the interface reads the stored record, so a new logo shows everywhere at once.
function storeLogo(nickname: string, url: string): void {
  const record = workspaceRecord(nickname)
  if (record) saveWorkspaceRecord({ ...record, logo_url: url })
}

export function WorkspaceProfilePage() {
  const { nickname = '' } = useParams()
  const t = useT('admin')
  const permissions = usePermissions(nickname)
  const record = workspaceRecord(nickname)
  const [logo, setLogo] = useState(record?.logo_url ?? '')
  const name = record?.name || '—'
  const short = record?.nick_name || nickname

  const upload = async (file: File): Promise<string> => {
    if (!record?.id) throw new Error(t('profile.notLoaded'))
    const res = await accountApi.uploadWorkspaceLogo(record.id, file)
    const body = (await res
      .clone()
      .json()
      .catch(() => null)) as { success?: boolean; data?: { logo_url?: string } } | null
    if (!res.ok || body?.success !== true) throw await failure(res, t('profile.uploadFailed', { status: res.status }))
    const url = body.data?.logo_url ?? ''
    storeLogo(nickname, url)
    return url
  }
  const remove = async (): Promise<void> => {
    if (!record?.id) return
    const res = await accountApi.removeWorkspaceLogo(record.id)
    if (!res.ok) throw await failure(res, t('profile.removeFailed', { status: res.status }))
    storeLogo(nickname, '')
  }

  const owner = permissions.kind === 'ready' && permissions.set.isOwner
  return (
    <Stack p="md" gap="md">
      <Title order={2}>{t('page.workspaceProfile')}</Title>
      <Card withBorder>
        <Title order={3} mb="xs">
          {t('profile.workspace')}
        </Title>
        <Table variant="vertical" withTableBorder>
          <Table.Tbody>
            <Table.Tr>
              <Table.Th w={200}>{t('profile.name')}</Table.Th>
              <Table.Td>
                <UserText>{name}</UserText>
              </Table.Td>
            </Table.Tr>
            <Table.Tr>
              <Table.Th>{t('profile.shortName')}</Table.Th>
              <Table.Td>
                <UserText>{short}</UserText>
              </Table.Td>
            </Table.Tr>
          </Table.Tbody>
        </Table>
      </Card>
      <Card withBorder data-testid="workspace-logo">
        {permissions.kind === 'pending' ? (
          <Skeleton height={72} />
        ) : owner ? (
          <LogoPicker logoUrl={logo} label={t('profile.logo')} upload={upload} remove={remove} onLogoUrl={setLogo} />
        ) : (
          <Group>
            <Avatar src={logo || null} size={72} radius="md">
              {(record?.name || nickname).charAt(0).toUpperCase()}
            </Avatar>
            <div>
              <Text fw={600}>{t('profile.logo')}</Text>
              <Text size="sm" c="dimmed">
                <IconLock size={14} aria-hidden /> {t('profile.ownerOnly')}
              </Text>
            </div>
          </Group>
        )}
      </Card>
    </Stack>
  )
}
