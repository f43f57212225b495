import { useState, type RefObject } from 'react'
import { ActionIcon, Button, Group, Loader, Menu, Modal, Stack, Text, Textarea } from '@mantine/core'
import { IconArrowBackUp, IconDots, IconEdit, IconInfoCircle, IconTrash } from '@tabler/icons-react'
import { formatDateTime, openExternalUrl, useT } from '../../core'
import type { ChatAttachment, ChatMessage } from '../model/chat'
import { MessageText, SystemPill } from './message-text'
import { participantName, type Participant } from './model/compose'
import type { OutboxEntry } from './model/drafts'

const TIME: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }
const DAY: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'short', day: 'numeric' }

export const messageTime = (iso: string) => formatDateTime(new Date(iso), TIME)

function dayKey(d: Date): string {
  return `${d.getFullYear()}-${d.getMonth()}-${d.getDate()}`
}

export function dayLabel(iso: string, now: Date, t: (k: string) => string): string {
  const d = new Date(iso)
  const yesterday = new Date(now)
  yesterday.setDate(now.getDate() - 1)
  if (dayKey(d) === dayKey(now)) return t('chat.today')
  if (dayKey(d) === dayKey(yesterday)) return t('chat.yesterday')
  return formatDateTime(d, DAY)
}

/** The latest read time among the others that is not before the message, or null. */
export function seenAt(message: ChatMessage, others: Participant[]): string | null {
  const sent = Date.parse(message.created_at)
  let best: number | null = null
  for (const p of others) {
    const at = p.last_read_at ? Date.parse(p.last_read_at) : NaN
    if (!Number.isNaN(at) && at >= sent && (best === null || at > best)) best = at
  }
  return best === null ? null : new Date(best).toISOString()
}

export function absoluteUrl(url: string, serverUrl: string): string {
  if (url.startsWith('http')) return url
  return serverUrl.replace(/\/+$/, '') + (url.startsWith('/') ? url : `/${url}`)
}

function Attachment({ file, serverUrl, onBroken }: { file: ChatAttachment; serverUrl: string; onBroken: () => void }) {
  const t = useT('tickets')
  const [zoomed, setZoomed] = useState(false)
  const url = absoluteUrl(file.file_url, serverUrl)
  if (file.file_type === 3) {
    return (
      <>
        <img className="chat-image" src={url} alt={file.file_name} onError={onBroken} onClick={() => setZoomed(true)} title={t('chat.openImage')} />
        <Modal opened={zoomed} onClose={() => setZoomed(false)} fullScreen title={file.file_name}>
          <img className="chat-image-full" src={url} alt={file.file_name} />
        </Modal>
      </>
    )
  }
  if (file.file_type === 2) return <audio className="chat-audio" controls src={url} onError={onBroken} />
  if (file.file_type === 4 && file.mime_type?.startsWith('video/')) return <video className="chat-video" controls src={url} onError={onBroken} />
  return (
    <a
      href={url}
      rel="noreferrer noopener"
      onClick={(e) => {
        e.preventDefault()
        void openExternalUrl(url)
      }}
    >
      <bdi>{file.file_name}</bdi>
    </a>
  )
}

export interface ListActions {
  onReply: (m: ChatMessage) => void
  onEdit: (m: ChatMessage, content: string) => Promise<boolean>
  onDelete: (m: ChatMessage) => Promise<void>
  onQuote: (quote: string) => void
  onBroken: () => void
}

function Bubble({
  message,
  own,
  others,
  serverUrl,
  actions,
  highlighted,
}: {
  message: ChatMessage
  own: boolean
  others: Participant[]
  serverUrl: string
  actions: ListActions
  highlighted: boolean
}) {
  const t = useT('tickets')
  const [editing, setEditing] = useState<string | null>(null)
  const [saving, setSaving] = useState(false)
  const [deleting, setDeleting] = useState(false)
  const [info, setInfo] = useState(false)
  const note = message.view_type === 1
  const name = message.sender_name || t('chat.unknownUser')
  const seen = own ? seenAt(message, others) : null
  const save = async () => {
    if (editing === null || !editing.trim()) return
    setSaving(true)
    const ok = await actions.onEdit(message, editing.trim())
    setSaving(false)
    if (ok) setEditing(null)
  }
  return (
    <div className={`chat-row ${own ? 'chat-own' : 'chat-other'}`} data-message-id={message.id} data-testid="chat-message">
      {!own && <div className="chat-avatar">{(message.sender_name || 'U').slice(0, 1).toUpperCase()}</div>}
      <div className={`chat-bubble ${note ? 'chat-note' : own ? 'chat-bubble-own' : ''} ${highlighted ? 'chat-highlight' : ''}`}>
        {!own && (
          <Text size="xs" fw={600}>
            <bdi>{name}</bdi>
          </Text>
        )}
        {note && (
          <Text size="xs" fw={600} className="chat-note-head">
            {t('chat.internalNote')}
          </Text>
        )}
        {message.attachments?.map((file, i) => (
          <Attachment key={i} file={file} serverUrl={serverUrl} onBroken={actions.onBroken} />
        ))}
        {editing !== null ? (
          <Stack gap={4}>
            <Textarea
              autosize
              minRows={3}
              maxRows={3}
              value={editing}
              onChange={(e) => setEditing(e.currentTarget.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter' && !e.shiftKey) {
                  e.preventDefault()
                  void save()
                } else if (e.key === 'Escape') setEditing(null)
              }}
            />
            <Group gap={4} justify="flex-end">
              <Button size="xs" variant="default" onClick={() => setEditing(null)}>
                {t('chat.cancel')}
              </Button>
              <Button size="xs" disabled={saving || !editing.trim()} onClick={() => void save()}>
                {t('chat.save')}
              </Button>
            </Group>
          </Stack>
        ) : (
          message.content && <MessageText content={message.content} onQuote={actions.onQuote} />
        )}
        {message.is_edited && (
          <Text size="xs" c="dimmed">
            {t('chat.edited')}
          </Text>
        )}
      </div>
      {message.id && (
        <Menu position={own ? 'left' : 'right'}>
          <Menu.Target>
            <ActionIcon variant="subtle" size="sm" className="chat-actions" aria-label={t('chat.messageInfo')}>
              {deleting ? <Loader size={12} /> : <IconDots size={14} />}
            </ActionIcon>
          </Menu.Target>
          <Menu.Dropdown>
            <Menu.Item leftSection={<IconArrowBackUp size={14} />} onClick={() => actions.onReply(message)}>
              {t('chat.reply')}
            </Menu.Item>
            <Menu.Item leftSection={<IconInfoCircle size={14} />} onClick={() => setInfo(true)}>
              {t('chat.messageInfo')}
            </Menu.Item>
            {own && message.type !== 5 && (
              <>
                <Menu.Item leftSection={<IconEdit size={14} />} onClick={() => setEditing(message.content)}>
                  {t('chat.editMessage')}
                </Menu.Item>
                <Menu.Item
                  color="red"
                  leftSection={<IconTrash size={14} />}
                  onClick={async () => {
                    setDeleting(true)
                    await actions.onDelete(message)
                    setDeleting(false)
                  }}
                >
                  {t('chat.deleteMessage')}
                </Menu.Item>
              </>
            )}
          </Menu.Dropdown>
        </Menu>
      )}
      <Text size="xs" c="dimmed" className="chat-meta">
        {t('chat.sent', { time: messageTime(message.created_at) })}
        {seen && t('chat.seen', { time: messageTime(seen) })}
      </Text>
      {info && <InfoDialog message={message} others={others} onClose={() => setInfo(false)} />}
    </div>
  )
}

function InfoDialog({ message, others, onClose }: { message: ChatMessage; others: Participant[]; onClose: () => void }) {
  const t = useT('tickets')
  const sent = Date.parse(message.created_at)
  const readAt = (p: Participant) => (p.last_read_at ? Date.parse(p.last_read_at) : NaN)
  const read = others.filter((p) => readAt(p) >= sent).sort((a, b) => readAt(a) - readAt(b))
  const unread = others.filter((p) => !read.includes(p))
  return (
    <Modal opened onClose={onClose} title={t('chat.infoTitle')}>
      <Stack gap="xs">
        <Text fw={600}>{t('chat.infoMessage')}</Text>
        <Text dir="auto">{message.content || '—'}</Text>
        <Text size="sm" c="dimmed">
          {t('chat.sent', { time: messageTime(message.created_at) })} {message.is_edited && t('chat.infoEdited')}
        </Text>
        {read.length === 0 && unread.length === 0 && <Text size="sm">{t('chat.noOthers')}</Text>}
        {read.length > 0 && <Text fw={600}>{t('chat.readBy', { count: read.length })}</Text>}
        {read.map((p) => (
          <Group key={p.user_id} justify="space-between">
            <bdi>{participantName(p)}</bdi>
            <Text size="sm">{t('chat.readAt', { time: messageTime(p.last_read_at ?? '') })}</Text>
          </Group>
        ))}
        {unread.length > 0 && <Text fw={600}>{t('chat.notRead', { count: unread.length })}</Text>}
        {unread.map((p) => (
          <bdi key={p.user_id ?? participantName(p)}>{participantName(p)}</bdi>
        ))}
      </Stack>
    </Modal>
  )
}

export function MessageList({
  messages,
  outbox,
  me,
  others,
  serverUrl,
  actions,
  highlight,
  hasMore,
  loadingOlder,
  onOlder,
  listRef,
  onScroll,
}: {
  messages: ChatMessage[]
  outbox: OutboxEntry[]
  me: string
  others: Participant[]
  serverUrl: string
  actions: ListActions
  highlight: string | null
  hasMore: boolean
  loadingOlder: boolean
  onOlder: () => void
  listRef: RefObject<HTMLDivElement | null>
  onScroll: () => void
}) {
  const t = useT('tickets')
  const now = new Date()
  const days = messages.map((m) => dayKey(new Date(m.created_at)))
  return (
    <div className="chat-list" ref={listRef} onScroll={onScroll} data-testid="chat-list">
      {hasMore && (
        <Group justify="center">
          <Button variant="subtle" size="xs" onClick={onOlder} disabled={loadingOlder}>
            {loadingOlder ? t('chat.loadingOlder') : t('chat.loadOlder')}
          </Button>
        </Group>
      )}
      {messages.length === 0 && outbox.length === 0 && (
        <Text c="dimmed" ta="center" className="chat-empty">
          {t('chat.empty')}
        </Text>
      )}
      {messages.map((m, i) => {
        const separator = i === 0 || days[i] !== days[i - 1] ? <div className="chat-day">{dayLabel(m.created_at, now, t)}</div> : null
        return (
          <div key={m.id ?? `n${i}`}>
            {separator}
            {m.type === 5 ? (
              <SystemPill content={m.content} sender={m.sender_name} time={messageTime(m.created_at)} />
            ) : (
              <Bubble
                message={m}
                own={!!me && m.sender_id === me}
                others={others}
                serverUrl={serverUrl}
                actions={actions}
                highlighted={highlight === m.id}
              />
            )}
          </div>
        )
      })}
      {outbox.map((e) => (
        <div key={e.client_id} className="chat-row chat-own chat-pending" data-testid="chat-pending">
          <div className={`chat-bubble ${e.view_type === 1 ? 'chat-note' : 'chat-bubble-own'}`}>
            <MessageText content={e.content} />
          </div>
          <Text size="xs" c="dimmed" className="chat-meta">
            {t('chat.queued')}
          </Text>
        </div>
      ))}
    </div>
  )
}
