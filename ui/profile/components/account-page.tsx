import { Avatar, Collapse, Group, Image, Stack, Text, UnstyledButton } from '@mantine/core'
import { IconChevronDown, IconLogout } from '@tabler/icons-react'
import { useState } from 'react'
import { useParams } from 'react-router'
import { navigate, signOut, UserText, useT, workspaceRecord } from '../../core'
import { groupStateFrom, GROUPS_KEY, type GroupState } from '../model/profile-rules'
import { ProfilePage, Row, Section } from './profile-page'
import { useClaims } from './use-claims'

const PLACES = [
  ['account.agents', 'agents'],
  ['account.roles', 'roles'],
  ['account.statuses', 'ticket-status'],
  ['account.sla', 'sla-policies'],
  ['account.insights', 'insights'],
  ['account.knowledge', 'knowledge-base'],
  ['account.storage', 'storage'],
  ['account.help', 'help-support'],
] as const
const REPORTS = [
  ['account.ticketReports', 'reports/ticket'],
  ['account.agentReports', 'reports/agents'],
  ['account.participants', 'reports/participants'],
] as const
const SETTINGS = [
  ['account.organization', 'settings/organization/profile'],
  ['account.ticket', 'settings/ticket'],
  ['account.contact', 'settings/contact'],
  ['account.attributes', 'settings/attribute'],
  ['account.api', 'settings/api-integration'],
  ['account.whatsapp', 'settings/whatsapp'],
] as const

function storedGroups(): GroupState {
  try {
    return groupStateFrom(localStorage.getItem(GROUPS_KEY))
  } catch {
    return groupStateFrom(null)
  }
}

// A compact way around the workspace for narrow windows.
export function AccountPage() {
  const t = useT('profile')
  const { nickname = '' } = useParams()
  const who = useClaims()
  const workspace = workspaceRecord(nickname)
  const [open, setOpen] = useState<GroupState>(storedGroups)
  const toggle = (group: keyof GroupState) =>
    setOpen((state) => {
      const next = { ...state, [group]: !state[group] }
      try {
        localStorage.setItem(GROUPS_KEY, JSON.stringify(next))
      } catch {
        // The open groups are a convenience.
      }
      return next
    })
  const go = (path: string) => () => void navigate(`/${nickname}/${path}`)
  const logo = typeof workspace?.logo_url === 'string' && workspace.logo_url ? workspace.logo_url : null
  const group = (key: keyof GroupState, label: string, items: readonly (readonly [string, string])[]) => (
    <Section title={t(label)}>
      <UnstyledButton onClick={() => toggle(key)} aria-expanded={open[key]} px="md" py="xs">
        <Group gap="xs">
          <IconChevronDown size={16} style={{ transform: open[key] ? undefined : 'rotate(-90deg)' }} aria-hidden="true" />
          <Text size="sm" fw={600}>
            {t(label)}
          </Text>
        </Group>
      </UnstyledButton>
      <Collapse expanded={open[key]}>
        {items.map(([labelKey, path]) => (
          <Row key={path} title={t(labelKey)} onClick={go(path)} />
        ))}
      </Collapse>
    </Section>
  )
  return (
    <ProfilePage title={t('page.account')} back={false}>
      <Group gap="md" wrap="nowrap">
        <Avatar radius="xl" size={48} color="indigo">
          {who.letter}
        </Avatar>
        <Stack gap={0} style={{ minWidth: 0 }}>
          <Text fw={600}>
            <UserText>{who.name}</UserText>
          </Text>
          <Group gap={6} wrap="nowrap">
            <Text size="sm" c="dimmed">
              {who.role || t('account.defaultRole')} ·
            </Text>
            {logo && <Image src={logo} w={16} h={16} radius="sm" alt="" />}
            <Text size="sm" c="dimmed" truncate>
              <UserText>{String(workspace?.name || nickname)}</UserText>
            </Text>
          </Group>
        </Stack>
      </Group>
      <Section title={t('page.account')}>
        {PLACES.map(([labelKey, path]) => (
          <Row key={path} title={t(labelKey)} onClick={go(path)} />
        ))}
      </Section>
      {group('reports', 'account.reports', REPORTS)}
      {group('settings', 'account.settings', SETTINGS)}
      <Row title={t('account.logout')} icon={<IconLogout size={16} />} danger onClick={() => void signOut()} />
    </ProfilePage>
  )
}
