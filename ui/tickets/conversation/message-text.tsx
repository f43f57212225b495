import { Fragment, type ReactNode } from 'react'
import { Code, Text } from '@mantine/core'
import { Trans, useTranslation } from 'react-i18next'
import { openExternalUrl } from '../../core'
import { parseMarkup, systemText, type Inline } from './model/markup'

function InlineView({ parts }: { parts: Inline[] }) {
  return (
    <>
      {parts.map((part, i) => {
        switch (part.kind) {
          case 'text':
            return <Fragment key={i}>{part.text}</Fragment>
          case 'code':
            return <Code key={i}>{part.text}</Code>
          case 'link':
            return (
              <a
                key={i}
                href={part.href}
                rel="noreferrer noopener"
                referrerPolicy="no-referrer"
                target="_blank"
                onClick={(e) => {
                  e.preventDefault()
                  void openExternalUrl(part.href)
                }}
              >
                {part.text}
              </a>
            )
          case 'bold':
            return (
              <strong key={i}>
                <InlineView parts={part.children} />
              </strong>
            )
          case 'italic':
            return (
              <em key={i}>
                <InlineView parts={part.children} />
              </em>
            )
          case 'bolditalic':
            return (
              <strong key={i}>
                <em>
                  <InlineView parts={part.children} />
                </em>
              </strong>
            )
          case 'strike':
            return (
              <s key={i}>
                <InlineView parts={part.children} />
              </s>
            )
        }
      })}
    </>
  )
}

/** A message's text in the light markup; a click on a quote asks for the quoted message. */
export function MessageText({ content, onQuote }: { content: string; onQuote?: (quote: string) => void }) {
  const blocks = parseMarkup(content)
  return (
    <div className="chat-text" dir="auto">
      {blocks.map((block, i): ReactNode => {
        if (block.kind === 'code')
          return (
            <pre key={i} className="chat-code">
              {block.text}
            </pre>
          )
        if (block.kind === 'quote') {
          return (
            <blockquote key={i} className="chat-quote" onClick={() => onQuote?.(block.text)}>
              <InlineView parts={block.inline} />
            </blockquote>
          )
        }
        return (
          <p key={i} className="chat-line" dir="auto">
            <InlineView parts={block.inline} />
          </p>
        )
      })}
    </div>
  )
}

// Names go in as elements, never into the message string, so nothing in them is read as markup.
const bold = (text: string) => (
  <strong>
    <bdi>{text}</bdi>
  </strong>
)

export function SystemPill({ content, sender, time }: { content: string; sender: string; time: string }) {
  const text = systemText(content, sender)
  const { t } = useTranslation('tickets')
  let body: ReactNode = text.kind === 'plain' ? text.text : null
  if (text.kind === 'status') {
    const key = text.sender ? 'chat.statusChangedBy' : 'chat.statusChanged'
    body = <Trans t={t} i18nKey={key} components={{ sender: <bdi>{text.sender}</bdi>, from: bold(text.from), to: bold(text.to) }} />
  } else if (text.kind === 'reassigned') {
    body = <Trans t={t} i18nKey="chat.reassigned" components={{ from: bold(text.from), to: bold(text.to) }} />
  } else if (text.kind === 'greeting') {
    body = <Trans t={t} i18nKey="chat.greeting" components={{ name: bold(text.name), body: <bdi>{text.body}</bdi>, agent: bold(text.agent) }} />
  }
  return (
    <div className="chat-system" data-testid="chat-system">
      <Text size="sm" c="dimmed" className="chat-system-pill" dir="auto">
        {body}
      </Text>
      <Text size="xs" c="dimmed">
        {time}
      </Text>
    </div>
  )
}
