import { ActionIcon, Anchor, Breadcrumbs, Button, Group, Kbd, Text } from '@mantine/core'
import { IconArrowLeft, IconArrowRight, IconSearch } from '@tabler/icons-react'
import { Link, useLocation, useNavigate } from 'react-router'
import { useLanguage, useT } from '../i18n/language'
import { isRightToLeft } from '../i18n/catalogue'
import { breadcrumbs } from './breadcrumbs'
import { ChromeSlot } from './chrome-places'
import { showsBackArrow } from './areas'

export function FrameHeader({ nickname, onSearch }: { nickname: string; onSearch: () => void }) {
  const t = useT()
  const rtl = isRightToLeft(useLanguage())
  const navigate = useNavigate()
  const { pathname, search } = useLocation()
  const crumbs = breadcrumbs(pathname, search)
  const BackIcon = rtl ? IconArrowRight : IconArrowLeft
  return (
    <header className="frame-header">
      {showsBackArrow(pathname) ? (
        <ActionIcon variant="default" size="lg" aria-label={t('frame.back')} onClick={() => void navigate(-1)}>
          <BackIcon size={18} />
        </ActionIcon>
      ) : null}
      <nav aria-label={t('frame.breadcrumb')} className="breadcrumbs">
        <Breadcrumbs separator="/" separatorMargin={6}>
          {crumbs.map((crumb) =>
            crumb.href ? (
              <Anchor key={crumb.href} component={Link} to={crumb.href} size="sm" className="crumb">
                {crumb.label}
              </Anchor>
            ) : (
              <Text key={crumb.label} size="sm" fw={600} aria-current="page" className="crumb">
                {crumb.label}
              </Text>
            ),
          )}
        </Breadcrumbs>
      </nav>
      <Group gap="xs" wrap="nowrap" className="frame-header-tools">
        <Button
          variant="default"
          title={t('frame.searchTitle')}
          onClick={onSearch}
          leftSection={<IconSearch size={16} aria-hidden="true" />}
          rightSection={
            <Kbd size="xs" aria-hidden="true">
              Ctrl K
            </Kbd>
          }
        >
          {t('frame.search')}
        </Button>
        <ChromeSlot place="notifications-bell" nickname={nickname} />
      </Group>
    </header>
  )
}
