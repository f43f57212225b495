import { Avatar, Menu, Text, UnstyledButton } from '@mantine/core'
import { IconBuildingStore, IconPlus } from '@tabler/icons-react'
import { useNavigate } from 'react-router'
import { saveWorkspaceRecord, workspaceMembershipApi, type WorkspaceRecord } from '../api'
import { useT } from '../i18n/language'
import { UserText } from '../i18n/user-text'

function Logo({ record, size }: { record: WorkspaceRecord | null; size: number }) {
  const logo = typeof record?.logo_url === 'string' ? record.logo_url : ''
  return (
    <Avatar src={logo || null} radius="md" size={size} color="indigo" variant="light" alt="">
      <IconBuildingStore size={size * 0.55} aria-hidden="true" />
    </Avatar>
  )
}

export function WorkspaceSwitcher({ nickname, workspaces }: { nickname: string; workspaces: readonly WorkspaceRecord[] }) {
  const t = useT()
  const navigate = useNavigate()
  const current = workspaces.find((w) => w.nick_name === nickname) ?? null

  const choose = async (record: WorkspaceRecord) => {
    if (record.nick_name === nickname) return
    saveWorkspaceRecord(record)
    // Fetches the new workspace's token as a side effect; a refusal shows up on the screens.
    await workspaceMembershipApi.validateUserOrganization(record.nick_name, { workspace_id: record.id }).catch(() => undefined)
    await navigate(`/${record.nick_name}/dashboard`)
  }

  return (
    <Menu position="right-start" withinPortal shadow="md" width={260}>
      <Menu.Target>
        <UnstyledButton className="rail-switcher" aria-label={t('frame.workspace', { name: current?.name ?? nickname })}>
          <Logo record={current} size={40} />
        </UnstyledButton>
      </Menu.Target>
      <Menu.Dropdown aria-label={t('frame.organizations')}>
        <Menu.Label>{t('frame.organizations')}</Menu.Label>
        <Menu.RadioGroup
          value={nickname}
          onChange={(value) => {
            const chosen = workspaces.find((w) => w.nick_name === value)
            if (chosen) void choose(chosen)
          }}
        >
          {workspaces.map((w) => (
            <Menu.RadioItem key={w.id} value={w.nick_name} closeMenuOnClick>
              <span className="switcher-row">
                <Logo record={w} size={28} />
                <span className="switcher-row-text">
                  <Text size="sm" truncate>
                    <UserText>{w.name}</UserText>
                  </Text>
                  <Text size="xs" c="dimmed" truncate>
                    <UserText>{w.nick_name}</UserText>
                  </Text>
                </span>
              </span>
            </Menu.RadioItem>
          ))}
        </Menu.RadioGroup>
        <Menu.Divider />
        <Menu.Item leftSection={<IconPlus size={16} />} onClick={() => void navigate('/organization/create')}>
          {t('frame.addOrganization')}
        </Menu.Item>
      </Menu.Dropdown>
    </Menu>
  )
}
