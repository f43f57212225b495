import { Badge, Card, Code, Group, Stack, Text, Title } from '@mantine/core'
import { Trans } from 'react-i18next'
import { useT, Verbatim } from '../../../core'
import { cardHeaders, exampleLine, REFERENCE_CARDS, requestText, responseText, type ReferenceCard } from '../../model/api-reference'
import { CopyButton } from './copy-button'

type Translate = ReturnType<typeof useT>

function Block({ label, text }: { label: string; text: string }) {
  return (
    <div>
      <Group justify="space-between" gap={4}>
        <Text size="sm" fw={600}>
          {label}
        </Text>
        <CopyButton text={text} label={`${label}`} />
      </Group>
      <Code block>{text}</Code>
    </div>
  )
}

export function ReferenceCardView({ card, baseUrl, t }: { card: ReferenceCard; baseUrl: string; t: Translate }) {
  const line = exampleLine(card, baseUrl)
  const request = requestText(card)
  return (
    <Card withBorder data-card={card.key}>
      <Group gap="xs" mb={4}>
        <Badge color={card.method === 'GET' ? 'teal' : 'blue'}>
          <Verbatim>{card.method}</Verbatim>
        </Badge>
        <Text fw={600}>{t(`ref.${card.key}.title`)}</Text>
        <Code>{card.path}</Code>
      </Group>
      <Text size="sm" mb="xs">
        <Trans t={t} i18nKey={`ref.${card.key}.description`} components={{ code: <code /> }} />
      </Text>
      <Stack gap="xs">
        <Group wrap="nowrap" gap={4}>
          <Code style={{ flex: 1, wordBreak: 'break-all' }} data-testid="example-line">
            {line}
          </Code>
          <CopyButton text={line} />
        </Group>
        <div>
          <Text size="sm" fw={600}>
            {t('ref.headers')}
          </Text>
          <Code block>{cardHeaders(card).join('\n')}</Code>
        </div>
        {request !== null ? <Block label={card.multipart ? t('ref.multipart') : t('ref.request')} text={request} /> : null}
        <Block label={t('ref.response')} text={responseText(card)} />
        {card.hasNote ? (
          <Text size="sm" c="dimmed">
            <b>{t('ref.note')}</b> <Trans t={t} i18nKey={`ref.${card.key}.note`} components={{ code: <code /> }} />
          </Text>
        ) : null}
      </Stack>
    </Card>
  )
}

export function ReferenceSection({ baseUrl }: { baseUrl: string }) {
  const t = useT('integrations')
  return (
    <Card withBorder data-testid="api-reference">
      <Title order={3}>{t('ref.title')}</Title>
      <Text size="sm" c="dimmed" mb="sm">
        <Trans t={t} i18nKey="ref.intro" components={{ code: <code /> }} />
      </Text>
      <Group gap={4} mb="md">
        <Text size="sm" fw={600}>
          {t('ref.baseUrl')}
        </Text>
        <Code>{baseUrl}</Code>
        <CopyButton text={baseUrl} />
      </Group>
      <Stack>
        {REFERENCE_CARDS.map((card) => (
          <ReferenceCardView key={card.key} card={card} baseUrl={baseUrl} t={t} />
        ))}
      </Stack>
    </Card>
  )
}
