import { Alert, Card, Group, Skeleton, Stack, Text, Title } from '@mantine/core'
import { useQuery } from '@tanstack/react-query'
import { Trans } from 'react-i18next'
import { Link, useParams } from 'react-router'
import { ServiceError, serviceData, serviceKey, storageUsageApi, useT, workspaceRecord, type StorageUsage } from '../../../core'
import { belongsToTicket, formatBytes } from '../../model/storage'

function useStorage(nickname: string, known: boolean, failed: string) {
  return useQuery({
    queryKey: serviceKey(nickname, 'admin', 'storage', { top: 10 }),
    queryFn: async () => (await serviceData<{ data: StorageUsage }>(() => storageUsageApi.usage(nickname), failed)).data,
    enabled: known,
    retry: false,
  })
}

export function StoragePage() {
  const { nickname = '' } = useParams()
  const t = useT('admin')
  const known = Boolean(workspaceRecord(nickname)?.id)
  const query = useStorage(nickname, known, t('storage.loadFailed'))

  const body = () => {
    if (!known) return <Alert color="red">{t('storage.noWorkspace')}</Alert>
    if (query.isPending) return <Skeleton height={200} />
    if (query.error) return <Alert color="red">{query.error instanceof ServiceError ? query.error.message : t('storage.wentWrong')}</Alert>
    const usage = query.data
    return (
      <>
        <Card withBorder>
          <Title order={3}>{t('storage.usage')}</Title>
          <Group justify="space-between">
            <Text>{t('storage.files', { count: usage.file_count })}</Text>
            <Text fw={700} data-testid="storage-used">
              {formatBytes(usage.used_bytes)}
            </Text>
          </Group>
          {usage.unsized_files > 0 ? (
            <Alert color="yellow" mt="sm">
              <Trans t={t} i18nKey="storage.unsized" count={usage.unsized_files} components={{ code: <code /> }} />
            </Alert>
          ) : null}
        </Card>
        <Card withBorder>
          <Title order={3}>{t('storage.largest')}</Title>
          <Text size="sm" c="dimmed" mb="sm">
            {t('storage.largestIntro')}
          </Text>
          {usage.largest_files.length === 0 ? (
            <Text>{t('storage.none')}</Text>
          ) : (
            <Stack gap="xs">
              {usage.largest_files.map((f) => (
                <Group key={f.id} justify="space-between" wrap="nowrap">
                  <div>
                    <Text>{f.file_name}</Text>
                    <Text size="xs" c="dimmed">
                      {f.mime_type} · {f.created_at}
                      {belongsToTicket(f) ? (
                        <>
                          {' · '}
                          <Link to={`/${nickname}/tickets/${f.ticket_id}`}>{t('storage.viewTicket')}</Link>
                        </>
                      ) : null}
                    </Text>
                  </div>
                  <Text fw={600}>{formatBytes(f.size_bytes)}</Text>
                </Group>
              ))}
            </Stack>
          )}
        </Card>
      </>
    )
  }

  return (
    <Stack p="md" gap="md">
      <Title order={2}>{t('storage.title')}</Title>
      {body()}
    </Stack>
  )
}
