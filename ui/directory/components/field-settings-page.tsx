import { Stack, Tabs, Title } from '@mantine/core'
import { Navigate, useNavigate, useParams } from 'react-router'
import { PermissionGate, useT } from '../../core'
import { CustomFieldsEditor } from './custom-fields-editor'

export function ContactSettingsRedirect() {
  const { nickname = '' } = useParams()
  return <Navigate to={`/${nickname}/settings/contact/custom-fields`} replace />
}

export function ContactFieldSettingsPage() {
  const t = useT('directory')
  return (
    <PermissionGate resource="organization" settings>
      <Stack p="md">
        <Title order={2}>{t('fields.contactSettings')}</Title>
        <Tabs value="custom-fields">
          <Tabs.List>
            <Tabs.Tab value="custom-fields">{t('fields.title')}</Tabs.Tab>
          </Tabs.List>
        </Tabs>
        <CustomFieldsEditor entity="contact" />
      </Stack>
    </PermissionGate>
  )
}

export function OrganizationFieldSettingsPage() {
  const { nickname = '' } = useParams()
  const t = useT('directory')
  const navigate = useNavigate()
  return (
    <PermissionGate resource="organization" settings>
      <Stack p="md">
        <Title order={2}>{t('fields.organizationSettings')}</Title>
        <Tabs value="custom-fields" onChange={(v) => v === 'profile' && navigate(`/${nickname}/settings/organization/profile`)}>
          <Tabs.List>
            <Tabs.Tab value="profile">{t('fields.profile')}</Tabs.Tab>
            <Tabs.Tab value="custom-fields">{t('fields.title')}</Tabs.Tab>
          </Tabs.List>
        </Tabs>
        <CustomFieldsEditor entity="organization" />
      </Stack>
    </PermissionGate>
  )
}
