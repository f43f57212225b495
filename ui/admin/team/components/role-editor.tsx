import { Alert, Button, Collapse, Group, Paper, Stack, Switch, Text, Textarea, TextInput, Title, UnstyledButton } from '@mantine/core'
import { IconArrowLeft, IconChevronDown, IconChevronRight } from '@tabler/icons-react'
import { useQueryClient } from '@tanstack/react-query'
import { useEffect, useMemo, useState } from 'react'
import { useNavigate, useParams } from 'react-router'
import { keyPrefix, PermissionGate, permissionsApi, useT } from '../../../core'
import { rolesApi } from '../../api/team-api'
import {
  groupChecked,
  permissionGroups,
  permissionLabel,
  toggleGroup,
  type CataloguePermission,
  type EditorKind,
  type PermissionGroup,
} from '../roles/permission-groups'
import { useNickname, write } from '../service'

function GroupBox({
  group,
  kind,
  selected,
  open,
  onOpen,
  onChange,
}: {
  group: PermissionGroup
  kind: EditorKind
  selected: ReadonlySet<string>
  open: boolean
  onOpen: () => void
  onChange: (next: Set<string>) => void
}) {
  const t = useT('team')
  const count = group.permissions.filter((p) => selected.has(p.id)).length
  const all = (
    <Switch
      size="sm"
      label={t('roles.selectAll')}
      aria-label={`${t('roles.selectAll')} ${group.title}`}
      checked={groupChecked(group, selected)}
      onChange={(e) => onChange(toggleGroup(group, selected, e.currentTarget.checked))}
    />
  )
  if (group.whole) {
    return (
      <Paper withBorder p="sm" data-group={group.resource}>
        <Group justify="space-between">
          <Text fw={600}>{group.title}</Text>
          {all}
        </Group>
      </Paper>
    )
  }
  return (
    <Paper withBorder p="sm" data-group={group.resource}>
      <Group justify="space-between">
        <UnstyledButton
          onClick={onOpen}
          onKeyDown={(e) => {
            if (e.key === 'Enter' || e.key === ' ') {
              e.preventDefault()
              onOpen()
            }
          }}
          aria-expanded={open}
        >
          <Group gap={6}>
            {open ? <IconChevronDown size={16} /> : <IconChevronRight size={16} />}
            <Text fw={600}>{group.title}</Text>
            <Text size="sm" c="dimmed">
              {`${count}/${group.permissions.length}`}
            </Text>
          </Group>
        </UnstyledButton>
        {all}
      </Group>
      <Collapse expanded={open}>
        <Stack gap={6} mt="sm">
          {group.permissions.map((p) => (
            <Switch
              key={p.id}
              size="sm"
              label={permissionLabel(p, kind)}
              checked={selected.has(p.id)}
              onChange={(e) => {
                const next = new Set(selected)
                if (e.currentTarget.checked) next.add(p.id)
                else next.delete(p.id)
                onChange(next)
              }}
            />
          ))}
        </Stack>
      </Collapse>
    </Paper>
  )
}

async function bodyOf(res: Response | null): Promise<Record<string, unknown> | null> {
  if (!res) return null
  const body: unknown = await res.json().catch(() => null)
  return body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : null
}

function Editor() {
  const t = useT('team')
  const nick = useNickname()
  const id = useParams()['roleId'] ?? 'new'
  const isNew = id === 'new'
  const kind: EditorKind = isNew ? 'new' : 'existing'
  const navigate = useNavigate()
  const client = useQueryClient()
  const [catalogue, setCatalogue] = useState<CataloguePermission[]>([])
  const [name, setName] = useState('')
  const [description, setDescription] = useState('')
  const [selected, setSelected] = useState<Set<string>>(new Set())
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const [openGroup, setOpenGroup] = useState<Set<string>>(new Set())

  useEffect(() => {
    let live = true
    void (async () => {
      const all = await bodyOf(await permissionsApi.getAll(nick).catch(() => null))
      if (!live) return
      if (all && all['success'] !== false && Array.isArray(all['data'])) {
        const list = all['data'] as CataloguePermission[]
        setCatalogue(list)
        const first = list[0]?.resource
        if (first) setOpenGroup(new Set([first]))
      }
      if (isNew) return
      const [roleRes, permsRes] = await Promise.all([
        rolesApi.get(nick, { role_id: id }).catch(() => null),
        permissionsApi.getRolePermissions(nick, { role_id: id }).catch(() => null),
      ])
      const role = await bodyOf(roleRes)
      const perms = await bodyOf(permsRes)
      if (!live) return
      if (!roleRes?.ok || role?.['success'] === false) {
        setError(typeof role?.['message'] === 'string' ? role['message'] : t('roles.loadFailed'))
      } else {
        const data = (role?.['data'] ?? role) as { name?: string; description?: string | null }
        setName(data.name ?? '')
        setDescription(data.description ?? '')
      }
      const held = (perms?.['data'] as { permissions?: { id: string }[] } | undefined)?.permissions
      if (permsRes?.ok && Array.isArray(held)) setSelected(new Set(held.map((p) => p.id)))
    })()
    return () => {
      live = false
    }
  }, [nick, id, isNew, t])

  const groups = useMemo(() => permissionGroups(catalogue, kind), [catalogue, kind])
  const back = () => void navigate(`/${nick}/roles`)

  const submit = async () => {
    if (!name.trim()) return setError(t('roles.nameRequired'))
    setSaving(true)
    setError('')
    const body = { name, description }
    const res = await (isNew ? rolesApi.create(nick, { body }) : rolesApi.update(nick, { role_id: id, body })).catch((err: unknown) => err as Error)
    if (res instanceof Error) {
      setSaving(false)
      return setError(res.message)
    }
    const answer = await bodyOf(res)
    if (!res.ok || answer?.['success'] === false) {
      setSaving(false)
      const fallback = isNew ? t('roles.createFailed') : t('roles.saveFailed', { status: res.status })
      return setError(typeof answer?.['message'] === 'string' && answer['message'] ? answer['message'] : fallback)
    }
    const roleId = isNew ? (answer?.['data'] as { id?: string } | undefined)?.id : id
    // A new role without permissions needs no second call; an existing one is always set (maybe to none).
    if (roleId && (!isNew || selected.size > 0)) {
      await write(() => permissionsApi.assignToRole(nick, { role_id: roleId, body: { permission_ids: [...selected] } }), '')
    }
    setSaving(false)
    void client.invalidateQueries({ queryKey: keyPrefix(nick, 'team') })
    back()
  }

  return (
    <Stack p="md" gap="md" maw={860}>
      <Group>
        <Button variant="subtle" leftSection={<IconArrowLeft size={16} />} onClick={back} aria-label={t('roles.back')}>
          {t('page.roles')}
        </Button>
      </Group>
      <div>
        <Title order={2}>{isNew ? t('roles.newTitle') : t('roles.editTitle')}</Title>
        <Text c="dimmed">{isNew ? t('roles.newText') : t('roles.editText')}</Text>
      </div>
      {error ? (
        <Alert color="red" role="alert">
          {error}
        </Alert>
      ) : null}
      <Paper withBorder p="md">
        <Stack>
          <Title order={4}>{t('roles.basic')}</Title>
          <TextInput
            required
            label={t('roles.name')}
            placeholder={isNew ? t('roles.newNamePlaceholder') : t('roles.namePlaceholder')}
            value={name}
            onChange={(e) => setName(e.currentTarget.value)}
          />
          <Textarea
            rows={3}
            label={t('roles.description')}
            placeholder={isNew ? t('roles.newDescriptionPlaceholder') : t('roles.descriptionPlaceholder')}
            value={description}
            onChange={(e) => setDescription(e.currentTarget.value)}
          />
        </Stack>
      </Paper>
      <Paper withBorder p="md">
        <Stack>
          <div>
            <Title order={4}>{t('roles.permissions')}</Title>
            <Text size="sm" c="dimmed">
              {t('roles.permissionsText')}
            </Text>
          </div>
          {groups.length === 0 ? <Text c="dimmed">{t('roles.loadingPermissions')}</Text> : null}
          {groups.map((g) => (
            <GroupBox
              key={g.resource}
              group={g}
              kind={kind}
              selected={selected}
              open={openGroup.has(g.resource)}
              onOpen={() => {
                const next = new Set(openGroup)
                if (next.has(g.resource)) next.delete(g.resource)
                else next.add(g.resource)
                setOpenGroup(next)
              }}
              onChange={setSelected}
            />
          ))}
        </Stack>
      </Paper>
      <Group justify="flex-end">
        <Button variant="default" onClick={back}>
          {t('common.cancel')}
        </Button>
        <Button disabled={saving} onClick={() => void submit()}>
          {isNew ? (saving ? t('common.saving') : t('roles.saveNew')) : saving ? t('common.savingEllipsis') : t('roles.save')}
        </Button>
      </Group>
    </Stack>
  )
}

export function RoleEditorPage() {
  return (
    <PermissionGate resource="role" action="read">
      <Editor />
    </PermissionGate>
  )
}
