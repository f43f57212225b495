import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react'
import { Alert, Button, CloseButton, Group, Modal, Text } from '@mantine/core'
import { useParams } from 'react-router'
import { confirm, currentUser, currentWorkspaceNickname, displayName, socketToken, tokenClaims, useT, workspaceRecord } from '../../core'
import { chatApi, participantsApi } from '../api'
import type { ChatMessage } from '../model/chat'
import { Composer, type ComposerHandle, type SavedReply } from './composer'
import { MessageList } from './message-list'
import { MAX_MESSAGE_BYTES, textFileName, utf8Length, withQuote, type Participant } from './model/compose'
import { loadDraft, loadOutbox, newClientId, saveDraft, saveOutbox } from './model/drafts'
import { ConversationSession, PAGE_SIZE, type HistoryPage } from './model/session'
import { MAX_FILE_BYTES, sizeText, uploadFiles } from './model/upload'
import { useRecorder } from './use-recorder'
import { socketTokenForConnect } from '../hub/socket-token-renewal'
import './conversation.css'

export interface ChatComponentProps {
  ticketId: string
  /** Bearer token for the socket; the signed-in token when empty. */
  token?: string
  currentUserId?: string
  /** Each change to a non-zero value reloads the history. */
  refreshTrigger?: number
  nickname?: string
  /** Fills {customer_name} in saved replies. */
  customerName?: string
}

const PARTICIPANT_REFRESH_MS = 15_000
const BANNER_MS = 5_000
const MEDIA_RELOAD_MS = 60_000

export function chatSocketUrl(serverUrl: string, ticketId: string, token: string): string {
  const secure = serverUrl.startsWith('https')
  const host = serverUrl.replace(/^https?:\/\//, '').replace(/\/+$/, '')
  return `${secure ? 'wss' : 'ws'}://${host}/api/chat/${ticketId}/ws?token=${encodeURIComponent(token)}`
}

function signedInUserId(token: string): string {
  const user = currentUser()
  if (user?.id) return user.id
  const claims = tokenClaims(token) ?? {}
  return String(claims.user_id ?? claims.id ?? claims.sub ?? '')
}

async function historyPage(nick: string, ticketId: string, beforeSeq?: number): Promise<HistoryPage | null> {
  try {
    const res = await chatApi.messages(nick, { ticket_id: ticketId, limit: PAGE_SIZE, before_seq: beforeSeq ?? null })
    if (!res.ok) return null
    const body = (await res.json()) as {
      data?: { items?: ChatMessage[]; pagination?: { total?: number }; reads?: HistoryPage['reads'] } | ChatMessage[]
      pagination?: { total?: number }
    }
    const data = body.data
    if (Array.isArray(data)) return { items: data, total: body.pagination?.total ?? data.length }
    const items = data?.items ?? []
    return { items, total: data?.pagination?.total ?? items.length, reads: data?.reads }
  } catch {
    return null
  }
}

export function ChatComponent(props: ChatComponentProps) {
  const params = useParams()
  const nick = props.nickname ?? params.nickname ?? currentWorkspaceNickname() ?? ''
  const token = props.token || socketToken()
  // A new ticket or token is a new conversation: everything starts over.
  return <Conversation key={`${nick}/${props.ticketId}/${token}`} {...props} nickname={nick} token={token} explicitToken={props.token ?? ''} />
}

function Conversation({
  ticketId,
  token = '',
  explicitToken = '',
  currentUserId,
  refreshTrigger = 0,
  nickname: nick = '',
  customerName = '',
}: ChatComponentProps & { explicitToken?: string }) {
  const t = useT('tickets')
  const serverUrl = workspaceRecord(nick)?.server_url ?? ''
  const me = currentUserId || signedInUserId(token)
  const session = useMemo(
    () =>
      new ConversationSession({
        // A given token is used as is; the signed-in one is renewed first when it has run out.
        socketUrl: () => {
          if (!serverUrl) return null
          if (explicitToken) return chatSocketUrl(serverUrl, ticketId, explicitToken)
          return Promise.resolve(socketTokenForConnect()).then((fresh) => (fresh ? chatSocketUrl(serverUrl, ticketId, fresh) : null))
        },
        openSocket: (url) => new WebSocket(url),
        fetchPage: (beforeSeq) => historyPage(nick, ticketId, beforeSeq),
        loadOutbox: () => loadOutbox(nick, ticketId),
        saveOutbox: (entries) => saveOutbox(nick, ticketId, entries),
        newClientId,
        setTimer: (fn, ms) => setTimeout(fn, ms),
        clearTimer: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
        random: Math.random,
        log: (...args) => console.log(...args),
        onRefusal: (message, content) => onRefusal.current(message, content),
      }),
    [nick, ticketId, explicitToken, serverUrl],
  )
  const state = useSyncExternalStore(
    useCallback((l) => session.subscribe(l), [session]),
    () => session.state,
  )
  const [participants, setParticipants] = useState<Participant[]>([])
  const [savedReplies, setSavedReplies] = useState<SavedReply[]>([])
  const [mode, setMode] = useState<'reply' | 'note'>('reply')
  const [replyTo, setReplyTo] = useState<ChatMessage | null>(null)
  const [file, setFile] = useState<File | null>(null)
  const [progress, setProgress] = useState<number | null>(null)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState<string | null>(null)
  const [dragging, setDragging] = useState(0)
  const [highlight, setHighlight] = useState<string | null>(null)
  const [longText, setLongText] = useState<string | null>(null)
  const composer = useRef<ComposerHandle>(null)
  const onRefusal = useRef<(message: string, content: string) => void>(() => {})
  const list = useRef<HTMLDivElement>(null)
  const keepFrom = useRef<number | null>(null)
  const stickToBottom = useRef(true)
  const lastMediaReload = useRef(0)
  const draftTimer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const recorder = useRecorder(useCallback((key: string) => setError(t(key)), [t]))

  useEffect(() => {
    void session.start()
    return () => session.stop()
  }, [session])

  useEffect(() => {
    if (refreshTrigger) void session.reload().then(() => (stickToBottom.current = true))
  }, [refreshTrigger, session])

  useEffect(() => {
    let live = true
    const load = async () => {
      try {
        const res = await participantsApi.listTicketParticipants(nick, { ticket_id: ticketId, page: 1, limit: 50 })
        const body = res.ok ? ((await res.json()) as { data?: Participant[] | { items?: Participant[] } }) : null
        const data = Array.isArray(body?.data) ? body.data : (body?.data?.items ?? null)
        if (live && data) setParticipants(data)
      } catch {
        // the list stays as it was
      }
    }
    void load()
    const timer = setInterval(load, PARTICIPANT_REFRESH_MS)
    return () => {
      live = false
      clearInterval(timer)
    }
  }, [nick, ticketId])

  useEffect(() => {
    let live = true
    chatApi
      .savedReplies(nick)
      .then(async (res) => (res.ok ? ((await res.json()) as { data?: SavedReply[] }).data : null))
      .then((data) => live && Array.isArray(data) && setSavedReplies(data))
      .catch(() => {})
    return () => {
      live = false
    }
  }, [nick])

  useEffect(() => {
    if (!error) return
    const timer = setTimeout(() => setError(null), BANNER_MS)
    return () => clearTimeout(timer)
  }, [error])

  useEffect(() => {
    // A refused send comes back to the composer so nothing typed is lost.
    onRefusal.current = (message, content) => {
      if (!composer.current?.text().trim()) composer.current?.setText(content)
      setError(t('chat.notSent', { reason: message }))
    }
  }, [t])

  // Older pages keep the viewport; new messages follow the bottom when it was in view.
  useLayoutEffect(() => {
    const el = list.current
    if (!el) return
    if (keepFrom.current !== null) {
      el.scrollTop += el.scrollHeight - keepFrom.current
      keepFrom.current = null
    } else if (stickToBottom.current) {
      el.scrollTop = el.scrollHeight
    }
  }, [state.messages, state.outbox])

  const others = useMemo(() => {
    const byId = new Map<string, Participant>()
    for (const p of participants) if (p.user_id && p.user_id !== me) byId.set(p.user_id, p)
    for (const r of state.reads) {
      if (r.user_id === me) continue
      byId.set(r.user_id, {
        ...byId.get(r.user_id),
        user_id: r.user_id,
        user_name: byId.get(r.user_id)?.user_name ?? r.user_name,
        user_email: r.user_email,
        last_read_at: r.last_read_at,
      })
    }
    return [...byId.values()]
  }, [participants, state.reads, me])

  const loadOlder = () => {
    if (!state.hasMore || state.loadingOlder) return
    keepFrom.current = list.current?.scrollHeight ?? null
    void session.loadOlder()
  }

  const onScroll = () => {
    const el = list.current
    if (!el) return
    stickToBottom.current = el.scrollHeight - el.scrollTop - el.clientHeight < 80
    if (el.scrollTop < 80) loadOlder()
  }

  const saveText = (text: string) => {
    if (draftTimer.current) clearTimeout(draftTimer.current)
    draftTimer.current = setTimeout(() => saveDraft(nick, ticketId, text), 250)
  }
  useEffect(
    () => () => {
      if (draftTimer.current) clearTimeout(draftTimer.current)
    },
    [],
  )

  const finishSend = () => {
    composer.current?.clear()
    if (draftTimer.current) clearTimeout(draftTimer.current)
    saveDraft(nick, ticketId, '')
    setReplyTo(null)
    stickToBottom.current = true
  }

  const upload = async (f: File, content: string) => {
    if (mode === 'note') return setError(t('chat.notesTextOnly'))
    if (f.size > MAX_FILE_BYTES) return setError(t('chat.tooLargeFile', { name: f.name, size: sizeText(f.size) }))
    setBusy(true)
    setProgress(0)
    try {
      const result = await uploadFiles(nick, ticketId, [f], content, setProgress)
      if (!result.ok) setError(result.tooLarge ? t('chat.fileTooLarge') : result.message)
      else {
        finishSend()
        setFile(null)
        recorder.discard()
        await session.reload()
      }
    } catch {
      setError(t('chat.uploadNetwork'))
    } finally {
      setBusy(false)
      setProgress(null)
    }
  }

  const send = () => {
    if (busy) return
    const text = (composer.current?.text() ?? '').trim()
    if (!text && !file) return
    const composed = withQuote(replyTo, text)
    if (file) return void upload(file, composed)
    if (utf8Length(composed) > MAX_MESSAGE_BYTES) {
      if (mode === 'note') return setError(t('chat.noteTooLong'))
      return setLongText(composed)
    }
    session.send(composed, mode === 'note' ? 1 : 0)
    finishSend()
  }

  const sendLongText = async () => {
    const text = longText
    setLongText(null)
    if (!text) return
    const f = new File([text], textFileName(new Date()), { type: 'text/plain' })
    await upload(f, 'Message sent as a text file')
  }

  const pickFile = (f: File) => {
    if (f.size > MAX_FILE_BYTES) return setError(t('chat.tooLargeFile', { name: f.name, size: sizeText(f.size) }))
    setFile(f)
  }

  const actions = {
    onReply: (m: ChatMessage) => {
      setReplyTo(m)
      composer.current?.focus()
    },
    onEdit: async (m: ChatMessage, content: string) => {
      const res = await chatApi.editMessage(nick, { ticket_id: ticketId, message_id: m.id ?? '', body: { content } }).catch(() => null)
      if (!res?.ok) {
        console.log('Edit failed')
        return false
      }
      session.replace(m.id ?? '', { content, is_edited: true })
      return true
    },
    onDelete: async (m: ChatMessage) => {
      const sure = await confirm(t('chat.deleteConfirm'), { confirmText: t('chat.delete'), cancelText: t('chat.cancel'), destructive: true })
      if (!sure) return
      const res = await chatApi.deleteMessage(nick, { ticket_id: ticketId, message_id: m.id ?? '' }).catch(() => null)
      if (!res?.ok) return console.log('Delete failed')
      session.replace(m.id ?? '', null)
    },
    onQuote: (quote: string) => {
      const cut = quote.indexOf(': ')
      if (cut < 0) return
      const sender = quote.slice(0, cut)
      const start = quote.slice(cut + 2, cut + 62)
      const target = state.messages.find((m) => m.sender_name === sender && m.content.startsWith(start))
      if (!target?.id) return
      list.current?.querySelector(`[data-message-id="${CSS.escape(target.id)}"]`)?.scrollIntoView({ block: 'center', behavior: 'smooth' })
      setHighlight(target.id)
      setTimeout(() => setHighlight((h) => (h === target.id ? null : h)), 1500)
    },
    onBroken: () => {
      if (Date.now() - lastMediaReload.current < MEDIA_RELOAD_MS) return
      lastMediaReload.current = Date.now()
      void session.reload()
    },
  }

  const agentName = displayName(currentUser() ?? {}) || ''
  const fill = (text: string) => text.replaceAll('{customer_name}', customerName).replaceAll('{agent_name}', agentName)

  return (
    <div
      className="chat"
      data-testid="chat"
      data-connected={state.connected ? 'true' : 'false'}
      onDragEnter={(e) => {
        if (!e.dataTransfer.types.includes('Files')) return
        e.preventDefault()
        setDragging((n) => n + 1)
      }}
      onDragOver={(e) => e.dataTransfer.types.includes('Files') && e.preventDefault()}
      onDragLeave={() => setDragging((n) => Math.max(0, n - 1))}
      onDrop={(e) => {
        e.preventDefault()
        setDragging(0)
        const f = e.dataTransfer.files?.[0]
        if (f) pickFile(f)
      }}
    >
      {dragging > 0 && <div className="chat-drop">{t('chat.dropFile')}</div>}
      <MessageList
        messages={state.messages}
        outbox={state.outbox}
        me={me}
        others={others}
        serverUrl={serverUrl}
        actions={actions}
        highlight={highlight}
        hasMore={state.hasMore}
        loadingOlder={state.loadingOlder}
        onOlder={loadOlder}
        listRef={list}
        onScroll={onScroll}
      />
      {state.ended && (
        <Alert color="red" py={4} className="chat-banner" data-testid="chat-ended">
          {t('chat.endedBanner')}
        </Alert>
      )}
      {!state.connected && !state.loading && !state.ended && (
        <Alert color="yellow" py={4} className="chat-banner" data-testid="chat-reconnecting">
          {t('chat.reconnectingBanner')}
        </Alert>
      )}
      {error && (
        <Alert color="red" py={4} className="chat-banner" data-testid="chat-error">
          <Group justify="space-between" wrap="nowrap">
            <Text size="sm">{error}</Text>
            <CloseButton size="sm" aria-label={t('chat.dismiss')} onClick={() => setError(null)} />
          </Group>
        </Alert>
      )}
      <Composer
        handle={composer}
        mode={mode}
        onMode={setMode}
        replyTo={replyTo}
        onCancelReply={() => setReplyTo(null)}
        participants={participants}
        savedReplies={savedReplies}
        fill={fill}
        file={file}
        progress={progress}
        busy={busy}
        canSend={state.connected}
        recorder={recorder.state}
        onSend={send}
        onPickFile={pickFile}
        onRemoveFile={() => setFile(null)}
        onRecord={() => void recorder.start()}
        onStopRecording={recorder.stop}
        onDiscardRecording={recorder.discard}
        onSendVoice={() => {
          if (recorder.state.kind !== 'preview') return
          void upload(recorder.state.file, withQuote(replyTo, (composer.current?.text() ?? '').trim()))
        }}
        initialText={loadDraft(nick, ticketId)}
        onTextChange={saveText}
      />
      <Modal opened={longText !== null} onClose={() => setLongText(null)} title={t('chat.longTitle')}>
        <Text size="sm">{t('chat.longBody')}</Text>
        <Group justify="flex-end" mt="md">
          <Button variant="default" onClick={() => setLongText(null)}>
            {t('chat.cancel')}
          </Button>
          <Button onClick={() => void sendLongText()}>{t('chat.sendAsFile')}</Button>
        </Group>
      </Modal>
    </div>
  )
}
