import { ActionIcon, Alert, Button, Group, Table, Text, TextInput } from '@mantine/core'
import { IconTrash } from '@tabler/icons-react'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState } from 'react'
import { confirm, SectionCard, serviceData, serviceKey, UserText, useT } from '../../../core'
import { whatsappRoutesApi } from '../../api'

export interface WhatsappRoute {
  phone_number_id: string
  workspace_id: string
  workspace_nick: string
  workspace_name: string
}

type Translate = ReturnType<typeof useT>

async function answer(res: Response): Promise<string | null> {
  if (res.ok) return null
  const body = (await res.json().catch(() => null)) as { message?: string } | null
  return body?.message || `HTTP ${res.status}`
}

/** Which workspace each business number's customers reach; kept by the service, set by operators. */
export function WhatsappRoutes({ nickname }: { nickname: string }) {
  const t: Translate = useT('admin')
  const client = useQueryClient()
  const key = serviceKey(nickname, 'admin', 'whatsapp-routes')
  const query = useQuery({
    queryKey: key,
    queryFn: async () => (await serviceData<{ data?: WhatsappRoute[] }>(() => whatsappRoutesApi.list(nickname), '')).data ?? [],
    retry: false,
  })
  const [number, setNumber] = useState('')
  const [workspace, setWorkspace] = useState('')
  const [error, setError] = useState<string | null>(null)
  const [busy, setBusy] = useState(false)
  const run = async (call: () => Promise<Response>) => {
    setBusy(true)
    setError(null)
    try {
      const refused = await answer(await call())
      if (refused) setError(refused)
      else await client.invalidateQueries({ queryKey: key })
      return !refused
    } catch (e) {
      setError(e instanceof Error ? e.message : t('whatsapp.requestFailed'))
      return false
    } finally {
      setBusy(false)
    }
  }
  const add = async () => {
    const ok = await run(() => whatsappRoutesApi.put(nickname, { phone_number_id: number.trim(), body: { workspace: workspace.trim() } }))
    if (ok) {
      setNumber('')
      setWorkspace('')
    }
  }
  const remove = async (route: WhatsappRoute) => {
    const yes = await confirm(t('whatsapp.routes.removeBody', { number: route.phone_number_id }), {
      title: t('whatsapp.routes.removeTitle'),
      confirmText: t('whatsapp.routes.remove'),
    })
    if (yes) await run(() => whatsappRoutesApi.remove(nickname, { phone_number_id: route.phone_number_id }))
  }
  const routes = query.data ?? []
  return (
    <SectionCard order={3} title={t('whatsapp.routes.title')} text={t('whatsapp.routes.intro')}>
      {query.error ? <Alert color="red">{t('whatsapp.routes.loadFailed')}</Alert> : null}
      {error ? (
        <Alert color="red" mb="xs" data-testid="whatsapp-route-error">
          {error}
        </Alert>
      ) : null}
      {routes.length === 0 && !query.isLoading ? <Text size="sm">{t('whatsapp.routes.none')}</Text> : null}
      {routes.length > 0 ? (
        <Table withTableBorder data-testid="whatsapp-routes">
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('whatsapp.routes.number')}</Table.Th>
              <Table.Th>{t('whatsapp.routes.workspace')}</Table.Th>
              <Table.Th w={60} />
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {routes.map((r) => (
              <Table.Tr key={r.phone_number_id}>
                <Table.Td dir="ltr">{r.phone_number_id}</Table.Td>
                <Table.Td>
                  <UserText>{r.workspace_name}</UserText> (<UserText>{r.workspace_nick}</UserText>)
                </Table.Td>
                <Table.Td>
                  <ActionIcon variant="subtle" color="red" aria-label={t('whatsapp.routes.remove')} disabled={busy} onClick={() => void remove(r)}>
                    <IconTrash size={16} />
                  </ActionIcon>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      ) : null}
      <Group mt="sm" align="flex-end">
        <TextInput label={t('whatsapp.routes.number')} value={number} onChange={(e) => setNumber(e.currentTarget.value)} dir="ltr" />
        <TextInput
          label={t('whatsapp.routes.workspace')}
          description={t('whatsapp.routes.workspaceHint')}
          value={workspace}
          onChange={(e) => setWorkspace(e.currentTarget.value)}
        />
        <Button disabled={busy || !number.trim() || !workspace.trim()} onClick={() => void add()}>
          {t('whatsapp.routes.add')}
        </Button>
      </Group>
    </SectionCard>
  )
}
