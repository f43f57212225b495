import { Avatar, Menu, Text, UnstyledButton } from '@mantine/core'
import { IconLanguage, IconLogout, IconMoon, IconUserCircle } from '@tabler/icons-react'
import { useLocation, useNavigate } from 'react-router'
import { useCurrentUser, userOrClaims } from '../api'
import { signOut } from '../account'
import { LANGUAGES } from '../i18n/i18n'
import { setLanguage, useLanguage, useT } from '../i18n/language'
import { UserText, plainAddress } from '../i18n/user-text'
import { displayInitial, displayName } from '../model/display-name'
import { ChromeSlot } from './chrome-places'
import { setThemeMode, useDarkMode } from './theme'

export function AccountMenu({ nickname }: { nickname: string }) {
  const t = useT()
  const navigate = useNavigate()
  const language = useLanguage()
  useLocation() // the record is re-read on every navigation
  useCurrentUser()
  const user = userOrClaims()
  const dark = useDarkMode()
  const name = displayName(user)
  const email = typeof user?.email === 'string' ? user.email : ''
  const avatar = typeof user?.avatar_url === 'string' ? user.avatar_url : ''
  return (
    <Menu position="right-end" withinPortal shadow="md" width={240} closeOnItemClick={false}>
      <Menu.Target>
        <UnstyledButton className="rail-avatar" aria-label={t('frame.account', { name })}>
          <Avatar src={avatar || null} radius="xl" size={40} color="indigo" alt="">
            {displayInitial(user)}
          </Avatar>
          <ChromeSlot place="check-in-badge" nickname={nickname} />
        </UnstyledButton>
      </Menu.Target>
      <Menu.Dropdown aria-label={t('frame.accountMenu')}>
        <div className="menu-header">
          <Text fw={600} size="sm" truncate>
            <UserText>{name}</UserText>
          </Text>
          {email ? (
            <Text size="xs" c="dimmed" truncate>
              <UserText>{plainAddress(email)}</UserText>
            </Text>
          ) : null}
        </div>
        <ChromeSlot place="check-in" nickname={nickname} />
        <Menu.Divider />
        <Menu.Item leftSection={<IconUserCircle size={16} />} closeMenuOnClick onClick={() => void navigate(`/${nickname}/profile`)}>
          {t('frame.accountItem')}
        </Menu.Item>
        <Menu.CheckboxItem checked={dark} onChange={(checked) => setThemeMode(checked ? 'dark' : 'light')}>
          <span className="menu-row">
            <IconMoon size={16} aria-hidden="true" /> {t('frame.darkMode')}
          </span>
        </Menu.CheckboxItem>
        <Menu.Label>
          <IconLanguage size={12} aria-hidden="true" /> {t('frame.language')}
        </Menu.Label>
        <Menu.RadioGroup value={language} onChange={(value) => void setLanguage(value)}>
          {LANGUAGES.map((choice) => (
            <Menu.RadioItem key={choice} value={choice} lang={choice}>
              {t(`lang.${choice}`)}
            </Menu.RadioItem>
          ))}
        </Menu.RadioGroup>
        <Menu.Divider />
        <Menu.Item
          leftSection={<IconLogout size={16} />}
          closeMenuOnClick
          onClick={() => {
            void signOut()
          }}
        >
          {t('frame.logOut')}
        </Menu.Item>
      </Menu.Dropdown>
    </Menu>
  )
}
