import { Alert, Badge, Button, Card, Code, Group, Modal, Skeleton, Stack, Table, Text, TextInput, Title, Tooltip } from '@mantine/core'
import { useQuery, useQueryClient } from '@tanstack/react-query'
import { useState, type ReactNode } from 'react'
import { confirm, Fill, formatDateTime, notificationCentre, serviceData, serviceKey, UserText, useT, Verbatim } from '../../../core'
import { apiTokensApi } from '../../api'
import {
  canonicalScopes,
  generationError,
  maskedText,
  permissionCell,
  permissionState,
  pretickedScopes,
  scopeEntry,
  seenNewestFirst,
  tokenRow,
  unrecognisedScopes,
} from '../../model/api-tokens'
import type { ApiToken, GeneratedToken } from '../../model/integration'
import { CopyButton } from './copy-button'
import { ScopePicker } from './scope-picker'
import { writeOutcome } from './use-answer'

type Translate = ReturnType<typeof useT>

function localTime(iso: string | null | undefined): string {
  if (!iso) return '—'
  const at = new Date(iso)
  return Number.isNaN(at.getTime()) ? '—' : formatDateTime(at)
}

function scopeLabel(t: Translate, id: string): ReactNode {
  const entry = scopeEntry(id)
  return entry ? t(entry.label) : <Verbatim>{id}</Verbatim>
}

function PermissionsCell({ token, t }: { token: ApiToken; t: Translate }) {
  const cell = permissionCell(token)
  if (cell.kind === 'unassigned')
    return (
      <Tooltip label={t('tokens.unassignedHint')}>
        <Badge color="yellow">{t('tokens.unassigned')}</Badge>
      </Tooltip>
    )
  if (cell.kind === 'none') return <Text size="sm">{t('tokens.noneGranted')}</Text>
  return (
    <Group gap={4}>
      {cell.shown.map((e) => (
        <Tooltip key={e.id} label={e.known ? e.id : t('tokens.unrecognised', { id: e.id })}>
          <Badge variant="light" color={e.known ? 'blue' : 'red'}>
            {scopeLabel(t, e.id)}
          </Badge>
        </Tooltip>
      ))}
      {cell.more > 0 ? (
        <Tooltip label={cell.all}>
          <Badge variant="outline">{t('tokens.more', { count: cell.more })}</Badge>
        </Tooltip>
      ) : null}
    </Group>
  )
}

function PermissionDialog({ nickname, token, onClose, onSaved }: { nickname: string; token: ApiToken; onClose: () => void; onSaved: () => void }) {
  const t = useT('integrations')
  const [ticked, setTicked] = useState(() => pretickedScopes(token))
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const unassigned = permissionState(token).kind === 'unassigned'
  const seen = seenNewestFirst(token)
  const unknown = unrecognisedScopes(token)
  const save = async () => {
    if (ticked.length === 0) return setError(t('tokens.saveNone'))
    setSaving(true)
    const r = await writeOutcome(() => apiTokensApi.assignScopes(nickname, { token_id: token.id, body: { scopes: canonicalScopes(ticked) } }))
    setSaving(false)
    if (!r.ok) return setError(r.message || t('tokens.saveFailed'))
    notificationCentre.toast(t('tokens.updated'), t('tokens.updatedBody'), 'success')
    onSaved()
  }
  return (
    <Modal opened onClose={onClose} title={t('tokens.dialogTitle', { name: token.name || t('tokens.thisToken') })} size="lg">
      <Stack gap="sm">
        <Text size="sm">{t('tokens.dialogBody')}</Text>
        {unassigned ? (
          <Alert color="yellow">
            {t('tokens.dialogUnassigned')} {seen.length ? t('tokens.dialogObserved') : t('tokens.dialogNothingSeen')}
          </Alert>
        ) : null}
        {seen.length ? (
          <Group gap={4}>
            <Text size="sm" fw={600}>
              {t('tokens.seenUsing')}
            </Text>
            {seen.map((s) => (
              <Tooltip key={s.scope} label={t('tokens.seenAt', { id: s.scope, at: localTime(s.last_seen_at) })}>
                <Badge variant="light">{scopeLabel(t, s.scope)}</Badge>
              </Tooltip>
            ))}
          </Group>
        ) : null}
        {unknown.length ? <Alert color="orange">{t('tokens.dialogUnknown', { ids: unknown.join(', ') })}</Alert> : null}
        <ScopePicker ticked={ticked} onChange={setTicked} />
        {error ? (
          <Text c="red" size="sm" role="alert">
            {error}
          </Text>
        ) : null}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('tokens.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={saving}>
            {saving ? t('tokens.saving') : t('tokens.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  )
}

export function TokensSection({ nickname, workspaceName }: { nickname: string; workspaceName: string }) {
  const t = useT('integrations')
  const client = useQueryClient()
  const key = serviceKey(nickname, 'admin', 'api-tokens')
  const list = useQuery({
    queryKey: key,
    queryFn: async () => (await serviceData<{ data: ApiToken[] }>(() => apiTokensApi.list(nickname), t('tokens.loadFailed'))).data ?? [],
    retry: false,
  })
  const reload = () => void client.invalidateQueries({ queryKey: key })
  const [name, setName] = useState('')
  const [ticked, setTicked] = useState<string[]>([])
  const [error, setError] = useState('')
  const [generating, setGenerating] = useState(false)
  const [secret, setSecret] = useState<string | null>(null)
  const [editing, setEditing] = useState<ApiToken | null>(null)
  const [revoking, setRevoking] = useState<string | null>(null)

  const generate = async () => {
    const problem = generationError(name, ticked)
    if (problem === 'empty-name') return
    if (problem === 'no-scope') return setError(t('tokens.selectOne'))
    setError('')
    setGenerating(true)
    const r = await writeOutcome<GeneratedToken>(() => apiTokensApi.generate(nickname, { body: { name: name.trim(), scopes: ticked } }))
    setGenerating(false)
    if (!r.ok) return notificationCentre.toast(t('tokens.error'), r.message || t('tokens.generateFailed'), 'error')
    setSecret(r.data.token)
    setName('')
    setTicked([])
    reload()
  }

  const revoke = async (token: ApiToken) => {
    const yes = await confirm(t('tokens.revokeBody'), { title: t('tokens.revokeTitle'), confirmText: t('tokens.revoke'), destructive: true })
    if (!yes) return
    setRevoking(token.id)
    const r = await writeOutcome(() => apiTokensApi.revoke(nickname, { token_id: token.id }))
    setRevoking(null)
    if (!r.ok) return notificationCentre.toast(t('tokens.error'), t('tokens.revokeFailed'), 'error')
    notificationCentre.toast(t('tokens.revoked'), t('tokens.revokedToast'), 'success')
    reload()
  }

  const tokens = list.data ?? []
  const anyUnassigned = tokens.some((tk) => permissionState(tk).kind === 'unassigned')
  return (
    <Card withBorder data-testid="api-tokens">
      <Title order={3}>{t('tokens.title')}</Title>
      <Text size="sm" c="dimmed" mb="sm">
        <Fill message={(m) => t('tokens.intro', m)} values={{ workspace: <UserText>{workspaceName}</UserText> }} />
      </Text>
      <Stack gap="sm">
        <TextInput
          label={t('tokens.name')}
          placeholder={t('tokens.namePlaceholder')}
          value={name}
          onChange={(e) => setName(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void generate()
          }}
        />
        <ScopePicker ticked={ticked} onChange={setTicked} />
        {error ? (
          <Text c="red" size="sm" role="alert">
            {error}
          </Text>
        ) : null}
        <Group>
          <Button onClick={() => void generate()} disabled={generating || !name.trim()}>
            {generating ? t('tokens.generating') : t('tokens.generate')}
          </Button>
          <Text size="sm" c="dimmed">
            {ticked.length ? t('tokens.selected', { count: ticked.length }) : t('tokens.noneSelected')}
          </Text>
        </Group>
        {list.isPending ? <Skeleton height={120} /> : null}
        {list.error ? <Alert color="red">{t('tokens.loadFailed')}</Alert> : null}
        {list.isSuccess && tokens.length === 0 ? <Text c="dimmed">{t('tokens.empty')}</Text> : null}
        {tokens.length ? (
          <Table striped withTableBorder>
            <Table.Thead>
              <Table.Tr>
                {['colName', 'colToken', 'colPermissions', 'colCreated', 'colLastUsed', 'colStatus'].map((c) => (
                  <Table.Th key={c}>{t(`tokens.${c}`)}</Table.Th>
                ))}
                <Table.Th />
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {tokens.map((tk) => {
                const row = tokenRow(tk)
                return (
                  <Table.Tr key={tk.id} data-token={tk.id}>
                    <Table.Td>
                      <UserText>{tk.name}</UserText>
                    </Table.Td>
                    <Table.Td>
                      <Code>{maskedText(tk)}</Code>
                    </Table.Td>
                    <Table.Td>
                      <PermissionsCell token={tk} t={t} />
                    </Table.Td>
                    <Table.Td>{localTime(tk.created_at)}</Table.Td>
                    <Table.Td>{localTime(tk.last_used_at)}</Table.Td>
                    <Table.Td>{row.status === 'revoked' ? t('tokens.revoked') : t('tokens.active')}</Table.Td>
                    <Table.Td>
                      <Group gap={4} wrap="nowrap">
                        {row.actions.includes('assign') || row.actions.includes('edit') ? (
                          <Button size="xs" variant="default" onClick={() => setEditing(tk)}>
                            {row.actions.includes('assign') ? t('tokens.assign') : t('tokens.edit')}
                          </Button>
                        ) : null}
                        {row.actions.includes('revoke') ? (
                          <Button size="xs" color="red" variant="light" disabled={revoking === tk.id} onClick={() => void revoke(tk)}>
                            {revoking === tk.id ? t('tokens.revoking') : t('tokens.revoke')}
                          </Button>
                        ) : null}
                      </Group>
                    </Table.Td>
                  </Table.Tr>
                )
              })}
            </Table.Tbody>
          </Table>
        ) : null}
        {anyUnassigned ? (
          <Text size="sm" c="dimmed">
            {t('tokens.unassignedNote')}
          </Text>
        ) : null}
      </Stack>
      {secret !== null ? (
        <Modal opened onClose={() => setSecret(null)} title={t('tokens.onceTitle')}>
          <Stack>
            <Text size="sm">{t('tokens.onceBody')}</Text>
            <Group wrap="nowrap">
              <Code block style={{ wordBreak: 'break-all', flex: 1 }} data-testid="token-secret">
                {secret}
              </Code>
              <CopyButton text={secret} />
            </Group>
            <Group justify="flex-end">
              <Button onClick={() => setSecret(null)}>{t('tokens.done')}</Button>
            </Group>
          </Stack>
        </Modal>
      ) : null}
      {editing ? (
        <PermissionDialog
          nickname={nickname}
          token={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null)
            reload()
          }}
        />
      ) : null}
    </Card>
  )
}
