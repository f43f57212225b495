import { useState } from 'react'
import { ActionIcon, Alert, Button, Group, Loader, Paper, Stack, Text, Textarea, TextInput, Title } from '@mantine/core'
import { IconEdit, IconTrash } from '@tabler/icons-react'
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query'
import { useParams } from 'react-router'
import { confirm, serviceData, serviceKey, useT } from '../../core'
import { chatApi } from '../api'
import type { SavedReply } from './composer'

// The workspace's saved replies: what "/" offers in the composer.
export default function SavedRepliesSettings() {
  const t = useT('tickets')
  const { nickname = '' } = useParams()
  const client = useQueryClient()
  const key = serviceKey(nickname, 'tickets', 'savedReplies')
  const list = useQuery({
    queryKey: key,
    queryFn: async () => (await serviceData<{ data: SavedReply[] }>(() => chatApi.savedReplies(nickname), t('replies.loadFailed'))).data,
  })
  const [editing, setEditing] = useState<{ id?: string; title: string; content: string } | null>(null)
  const save = useMutation({
    mutationFn: (r: { id?: string; title: string; content: string }) =>
      serviceData(
        () =>
          r.id
            ? chatApi.updateSavedReply(nickname, { reply_id: r.id, body: { title: r.title, content: r.content } })
            : chatApi.createSavedReply(nickname, { body: { title: r.title, content: r.content } }),
        t('replies.saveFailed'),
      ),
    onSuccess: () => {
      setEditing(null)
      void client.invalidateQueries({ queryKey: key })
    },
  })
  const remove = async (r: SavedReply) => {
    if (!(await confirm(t('replies.deleteConfirm'), { confirmText: t('chat.delete'), cancelText: t('chat.cancel'), destructive: true }))) return
    await serviceData(() => chatApi.deleteSavedReply(nickname, { reply_id: r.id }), t('replies.saveFailed')).catch(() => {})
    void client.invalidateQueries({ queryKey: key })
  }
  return (
    <Stack p="md" maw={720}>
      <Group justify="space-between">
        <Title order={3}>{t('replies.title')}</Title>
        <Button onClick={() => setEditing({ title: '', content: '' })}>{t('replies.add')}</Button>
      </Group>
      <Text size="sm" c="dimmed">
        {t('replies.hint')}
      </Text>
      {editing && (
        <Paper withBorder p="sm">
          <Stack gap="xs">
            <TextInput label={t('replies.name')} value={editing.title} onChange={(e) => setEditing({ ...editing, title: e.currentTarget.value })} />
            <Textarea
              label={t('replies.text')}
              autosize
              minRows={3}
              value={editing.content}
              onChange={(e) => setEditing({ ...editing, content: e.currentTarget.value })}
            />
            {save.error && <Alert color="red">{save.error.message}</Alert>}
            <Group justify="flex-end">
              <Button variant="default" onClick={() => setEditing(null)}>
                {t('chat.cancel')}
              </Button>
              <Button loading={save.isPending} disabled={!editing.title.trim() || !editing.content.trim()} onClick={() => save.mutate(editing)}>
                {t('chat.save')}
              </Button>
            </Group>
          </Stack>
        </Paper>
      )}
      {list.isPending && <Loader />}
      {list.error && <Alert color="red">{list.error.message}</Alert>}
      {list.data?.length === 0 && <Text c="dimmed">{t('replies.empty')}</Text>}
      {list.data?.map((r) => (
        <Paper key={r.id} withBorder p="sm">
          <Group justify="space-between" wrap="nowrap">
            <Stack gap={2} style={{ minWidth: 0 }}>
              <Text fw={600}>
                <bdi>{r.title}</bdi>
              </Text>
              <Text size="sm" c="dimmed" lineClamp={2} dir="auto">
                {r.content}
              </Text>
            </Stack>
            <Group gap={4} wrap="nowrap">
              <ActionIcon variant="subtle" aria-label={t('replies.edit')} onClick={() => setEditing(r)}>
                <IconEdit size={16} />
              </ActionIcon>
              <ActionIcon variant="subtle" color="red" aria-label={t('chat.delete')} onClick={() => void remove(r)}>
                <IconTrash size={16} />
              </ActionIcon>
            </Group>
          </Group>
        </Paper>
      ))}
    </Stack>
  )
}
