import { useEffect, useImperativeHandle, useRef, useState, type Ref } from 'react'
import {
  ActionIcon,
  Box,
  CloseButton,
  Group,
  Loader,
  Paper,
  Popover,
  Progress,
  SegmentedControl,
  SimpleGrid,
  Text,
  Tooltip,
  UnstyledButton,
} from '@mantine/core'
import {
  IconFile,
  IconMicrophone,
  IconMoodSmile,
  IconMusic,
  IconPaperclip,
  IconPhoto,
  IconPlayerPause,
  IconPlayerPlay,
  IconSend,
  IconTrash,
  IconVideo,
} from '@tabler/icons-react'
import { useT } from '../../core'
import type { ChatMessage } from '../model/chat'
import { applyMark, caretText, insertMention, insertTextAtCaret, setEditorText, textBeforeCaret } from './editor-dom'
import { composerText, markedSpan, mentionMatches, mentionQuery, participantName, replySnippet, type Participant } from './model/compose'
import { ACCEPTED_FILES, fileKind, sizeText } from './model/upload'
import { recordingTime } from './model/wav'
import type { RecorderState } from './use-recorder'

export const EMOJI = ['👍', '🙏', '✅', '🎉', '😊', '😅', '🔥', '💡', '⚠️', '❤️', '😂', '👀']

export interface SavedReply {
  id: string
  title: string
  content: string
}

export interface ComposerHandle {
  text(): string
  clear(): void
  focus(): void
  setText(text: string): void
}

const KIND_ICON = { image: IconPhoto, audio: IconMusic, video: IconVideo, file: IconFile }

export function Composer({
  handle,
  mode,
  onMode,
  replyTo,
  onCancelReply,
  participants,
  savedReplies,
  fill,
  file,
  progress,
  busy,
  canSend,
  recorder,
  onSend,
  onPickFile,
  onRemoveFile,
  onRecord,
  onStopRecording,
  onDiscardRecording,
  onSendVoice,
  initialText,
  onTextChange,
}: {
  handle: Ref<ComposerHandle>
  mode: 'reply' | 'note'
  onMode: (m: 'reply' | 'note') => void
  replyTo: ChatMessage | null
  onCancelReply: () => void
  participants: Participant[]
  savedReplies: SavedReply[]
  fill: (text: string) => string
  file: File | null
  progress: number | null
  busy: boolean
  canSend: boolean
  recorder: RecorderState
  onSend: () => void
  onPickFile: (f: File) => void
  onRemoveFile: () => void
  onRecord: () => void
  onStopRecording: () => void
  onDiscardRecording: () => void
  onSendVoice: () => void
  initialText: string
  onTextChange: (text: string) => void
}) {
  const t = useT('tickets')
  const editor = useRef<HTMLDivElement>(null)
  const picker = useRef<HTMLInputElement>(null)
  const player = useRef<HTMLAudioElement>(null)
  const [mention, setMention] = useState<{ query: string; index: number } | null>(null)
  const [slash, setSlash] = useState<{ query: string; index: number } | null>(null)
  const [emoji, setEmoji] = useState(false)
  const [playing, setPlaying] = useState(false)
  const [empty, setEmpty] = useState(!initialText)

  useImperativeHandle(handle, () => ({
    text: () => (editor.current ? composerText(editor.current) : ''),
    clear: () => {
      if (editor.current) editor.current.replaceChildren()
      setEmpty(true)
      onTextChange('')
    },
    focus: () => editor.current?.focus(),
    setText: (text) => {
      if (editor.current) setEditorText(editor.current, text)
      setEmpty(!text)
      onTextChange(text)
    },
  }))

  useEffect(() => {
    if (editor.current) setEditorText(editor.current, initialText)
    // The draft is read once per ticket; the component is keyed by the ticket.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [])

  const matches = mention ? mentionMatches(participants, mention.query) : []
  const replies = slash ? savedReplies.filter((r) => r.title.toLowerCase().includes(slash.query.toLowerCase())) : []

  const changed = () => {
    const root = editor.current
    if (!root) return
    const text = composerText(root)
    setEmpty(!text.trim())
    onTextChange(text)
    const before = textBeforeCaret(root)
    const q = mentionQuery(before)
    setMention(q === null ? null : { query: q, index: 0 })
    setSlash(text.startsWith('/') && !text.includes('\n') ? { query: text.slice(1), index: 0 } : null)
  }

  const pickMention = (p: Participant) => {
    const root = editor.current
    const at = root && caretText(root)
    if (!root || !at || !mention) return
    insertMention(at, mention.query.length, participantName(p), p.user_id ?? '')
    setMention(null)
    changed()
  }

  const pickReply = (r: SavedReply) => {
    if (!editor.current) return
    setEditorText(editor.current, fill(r.content))
    setSlash(null)
    editor.current.focus()
    changed()
  }

  const keyDown = (e: React.KeyboardEvent<HTMLDivElement>) => {
    const list = mention ? matches : slash ? replies : []
    const moving = mention ?? slash
    if (moving && list.length > 0) {
      const set = mention ? setMention : setSlash
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault()
        const step = e.key === 'ArrowDown' ? 1 : -1
        set({ ...moving, index: (moving.index + step + list.length) % list.length })
        return
      }
      if (e.key === 'Enter' || e.key === 'Tab') {
        e.preventDefault()
        const chosen = mention ? matches[moving.index] : replies[moving.index]
        if (mention && chosen) pickMention(chosen as Participant)
        else if (chosen) pickReply(chosen as SavedReply)
        return
      }
    }
    if (e.key === 'Escape') {
      if (mention || slash) {
        setMention(null)
        setSlash(null)
      } else onCancelReply()
      return
    }
    if (e.key === 'Enter' && !e.shiftKey) {
      e.preventDefault()
      onSend()
      return
    }
    if (e.key === ' ' && editor.current) {
      const at = caretText(editor.current)
      const span = at && markedSpan((at.node.textContent ?? '').slice(0, at.offset))
      if (at && span) {
        e.preventDefault()
        applyMark(at, span.start, span.mark, span.inner)
        changed()
      }
    }
  }

  const KindIcon = file ? KIND_ICON[fileKind(file.type)] : null
  const voice = recorder.kind !== 'idle'
  return (
    <Paper withBorder p="xs" className="chat-composer">
      <Group justify="space-between" mb={4}>
        <SegmentedControl
          size="xs"
          value={mode}
          onChange={(v) => onMode(v as 'reply' | 'note')}
          data={[
            { value: 'reply', label: t('chat.reply') },
            { value: 'note', label: t('chat.note') },
          ]}
        />
      </Group>
      {replyTo && (
        <Group className="chat-replying" gap="xs" wrap="nowrap">
          <Box style={{ flex: 1, minWidth: 0 }}>
            <Text size="xs" fw={600}>
              {t('chat.replyingTo', { name: replyTo.sender_name || t('chat.unknown') })}
            </Text>
            <Text size="xs" truncate dir="auto">
              {replySnippet(replyTo) ?? t('chat.attachment')}
            </Text>
          </Box>
          <CloseButton size="sm" aria-label={t('chat.closeReply')} onClick={onCancelReply} />
        </Group>
      )}
      {file && KindIcon && (
        <Group className="chat-file" gap="xs" wrap="nowrap" data-testid="chat-file">
          <KindIcon size={16} />
          <Text size="sm" truncate style={{ flex: 1 }}>
            <bdi>{file.name}</bdi> · {sizeText(file.size)}
          </Text>
          {progress !== null && (
            <>
              <Progress value={progress * 100} w={120} />
              <Text size="xs">{Math.round(progress * 100)}%</Text>
            </>
          )}
          <CloseButton size="sm" aria-label={t('chat.removeFile')} disabled={busy} onClick={onRemoveFile} />
        </Group>
      )}
      {recorder.kind === 'recording' && (
        <Group gap="xs" className="chat-recorder" data-testid="chat-recording">
          <span className="chat-rec-dot" />
          <Text size="sm">{recordingTime(recorder.seconds)}</Text>
          <Text size="sm">{t('chat.recording')}</Text>
          <UnstyledButton onClick={onDiscardRecording}>{t('chat.cancel')}</UnstyledButton>
          <UnstyledButton onClick={onStopRecording} fw={600}>
            {t('chat.stop')}
          </UnstyledButton>
        </Group>
      )}
      {recorder.kind === 'preview' && (
        <Group gap="xs" className="chat-recorder" data-testid="chat-voice-preview">
          <audio ref={player} src={recorder.url} onEnded={() => setPlaying(false)} onPause={() => setPlaying(false)} />
          <ActionIcon
            variant="light"
            aria-label={playing ? t('chat.pause') : t('chat.play')}
            onClick={() => {
              const a = player.current
              if (!a) return
              if (playing) a.pause()
              else {
                a.currentTime = 0
                void a.play()
                setPlaying(true)
              }
            }}
          >
            {playing ? <IconPlayerPause size={16} /> : <IconPlayerPlay size={16} />}
          </ActionIcon>
          <Text size="sm">{recordingTime(recorder.seconds)}</Text>
          <ActionIcon variant="subtle" color="red" aria-label={t('chat.delete')} onClick={onDiscardRecording}>
            <IconTrash size={16} />
          </ActionIcon>
          <UnstyledButton onClick={onSendVoice} fw={600} disabled={busy}>
            {busy ? <Loader size={14} /> : t('chat.sendVoice')}
          </UnstyledButton>
        </Group>
      )}
      {/* The wrapper is no control, so it carries no popup state. */}
      <Popover opened={matches.length > 0 || replies.length > 0} position="top-start" withinPortal={false} withRoles={false}>
        <Popover.Target>
          <div className="chat-editor-wrap">
            {empty && <div className="chat-placeholder">{mode === 'note' ? t('chat.placeholderNote') : t('chat.placeholderReply')}</div>}
            <div
              ref={editor}
              className={`chat-editor ${mode === 'note' ? 'chat-editor-note' : ''}`}
              contentEditable={!voice}
              role="textbox"
              aria-multiline="true"
              aria-label={mode === 'note' ? t('chat.placeholderNote') : t('chat.placeholderReply')}
              dir="auto"
              data-testid="chat-editor"
              onInput={changed}
              onKeyDown={keyDown}
              onKeyUp={(e) => {
                if (e.key.startsWith('Arrow') && !mention && !slash) changed()
              }}
            />
          </div>
        </Popover.Target>
        <Popover.Dropdown p={4}>
          <Text size="xs" c="dimmed" px={4}>
            {mention ? t('chat.mentionTitle') : t('chat.savedReplies')}
          </Text>
          {mention &&
            matches.map((p, i) => (
              <UnstyledButton
                key={p.user_id ?? i}
                className={`chat-option ${i === mention.index ? 'chat-option-active' : ''}`}
                onMouseDown={(e) => {
                  e.preventDefault()
                  pickMention(p)
                }}
              >
                <span className="chat-avatar chat-avatar-small">{participantName(p).slice(0, 1).toUpperCase()}</span>
                <bdi>{p.user_name || p.user_email || t('chat.unknown')}</bdi>
                {p.user_name && p.user_email && (
                  <Text span size="xs" c="dimmed">
                    {' '}
                    {p.user_email}
                  </Text>
                )}
              </UnstyledButton>
            ))}
          {slash &&
            replies.map((r, i) => (
              <UnstyledButton
                key={r.id}
                className={`chat-option ${i === slash.index ? 'chat-option-active' : ''}`}
                onMouseDown={(e) => {
                  e.preventDefault()
                  pickReply(r)
                }}
              >
                <bdi>{r.title}</bdi>
              </UnstyledButton>
            ))}
        </Popover.Dropdown>
      </Popover>
      <Group justify="space-between" mt={4}>
        <Group gap={4}>
          <Popover opened={emoji} onChange={setEmoji} position="top-start">
            <Popover.Target>
              <ActionIcon variant="subtle" aria-label={t('chat.emoji')} onClick={() => setEmoji((o) => !o)}>
                <IconMoodSmile size={18} />
              </ActionIcon>
            </Popover.Target>
            <Popover.Dropdown>
              <SimpleGrid cols={6} spacing={2}>
                {EMOJI.map((e) => (
                  <UnstyledButton
                    key={e}
                    className="chat-emoji"
                    onMouseDown={(ev) => ev.preventDefault()}
                    onClick={() => {
                      if (editor.current) insertTextAtCaret(editor.current, e)
                      changed()
                    }}
                  >
                    {e}
                  </UnstyledButton>
                ))}
              </SimpleGrid>
            </Popover.Dropdown>
          </Popover>
          <ActionIcon variant="subtle" aria-label={t('chat.attachFile')} disabled={busy || voice} onClick={() => picker.current?.click()}>
            <IconPaperclip size={18} />
          </ActionIcon>
          <input
            ref={picker}
            type="file"
            hidden
            accept={ACCEPTED_FILES}
            data-testid="chat-file-input"
            onChange={(e) => {
              const f = e.currentTarget.files?.[0]
              e.currentTarget.value = ''
              if (f) onPickFile(f)
            }}
          />
          <ActionIcon variant="subtle" aria-label={t('chat.record')} disabled={busy || voice} onClick={onRecord}>
            <IconMicrophone size={18} />
          </ActionIcon>
        </Group>
        <Tooltip label={t('chat.reconnecting')} disabled={canSend}>
          <ActionIcon size="lg" aria-label={t('chat.send')} onClick={onSend} disabled={busy || voice} data-testid="chat-send">
            {busy ? <Loader size={16} /> : <IconSend size={18} />}
          </ActionIcon>
        </Tooltip>
      </Group>
    </Paper>
  )
}
