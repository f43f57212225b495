import { Group, Paper, Portal, Stack, Text } from '@mantine/core'
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react'
import { PriorityChip, UserText, useT } from '../../core'
import type { InboxTicket } from '../model/normalize'
import { PREVIEW_DELAY_MS, previewPosition } from './board-model'
import { SlaBadge, useRelative } from './board-rows'

interface Shown {
  row: InboxTicket
  x: number
  y: number
}

export interface HoverPreview {
  /** The pointer entered or moved over a row. */
  hover: (row: InboxTicket, x: number, y: number) => void
  /** The pointer left the row (or a key hid the preview). */
  leave: () => void
  subscribe: (listener: () => void) => () => void
  current: () => Shown | null
}

/**
 * A row held under the pointer for half a second shows its preview; leaving it hides it. The
 * preview is a small store of its own, so pointer moves re-render the card alone.
 */
export function createHoverPreview(): HoverPreview & { dispose: () => void } {
  let shown: Shown | null = null
  let pending: { timer: ReturnType<typeof setTimeout>; row: InboxTicket; x: number; y: number } | null = null
  const listeners = new Set<() => void>()
  const set = (next: Shown | null) => {
    if (next === shown) return
    shown = next
    listeners.forEach((l) => l())
  }
  const stop = () => {
    if (pending) clearTimeout(pending.timer)
    pending = null
  }
  return {
    hover: (row, x, y) => {
      if (pending && pending.row.id === row.id) {
        pending.x = x
        pending.y = y
        if (shown) set({ row, x, y })
        return
      }
      stop()
      set(null)
      const next = { row, x, y, timer: setTimeout(() => set({ row, x: next.x, y: next.y }), PREVIEW_DELAY_MS) }
      pending = next
    },
    leave: () => {
      stop()
      set(null)
    },
    subscribe: (listener) => {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    current: () => shown,
    dispose: stop,
  }
}

export function useHoverPreview(): HoverPreview {
  const [preview] = useState(createHoverPreview)
  useEffect(() => preview.dispose, [preview])
  return preview
}

export function PreviewCard({ preview }: { preview: HoverPreview }) {
  const t = useT('tickets')
  const shown = useSyncExternalStore(preview.subscribe, preview.current, preview.current)
  const relative = useRelative()
  // The card is placed once it is in the page and measured (the portal mounts it a render
  // later); it stays hidden until then.
  const card = useRef<HTMLDivElement | null>(null)
  const attach = useCallback(
    (el: HTMLDivElement | null) => {
      card.current = el
      placeCard(el, preview.current())
    },
    [preview],
  )
  useLayoutEffect(() => placeCard(card.current, shown), [shown])
  if (!shown) return null
  const row = shown.row
  return (
    <Portal>
      <Paper
        ref={attach}
        withBorder
        shadow="md"
        p="sm"
        w={300}
        data-testid="board-preview"
        style={{
          position: 'fixed',
          left: shown.x,
          top: shown.y,
          visibility: 'hidden',
          zIndex: 400,
          pointerEvents: 'none',
        }}
      >
        <Stack gap={4}>
          <Group justify="space-between" wrap="nowrap">
            <Text size="xs" c="dimmed">
              {row.ticket_number}
            </Text>
            {typeof row.priority === 'number' && row.priority >= 0 && row.priority <= 3 ? <PriorityChip priority={row.priority} /> : null}
          </Group>
          <Text fw={600} size="sm" lineClamp={2}>
            <UserText>{row.title || t('wf.board.untitled')}</UserText>
          </Text>
          {row.description ? (
            <Text size="xs" c="dimmed" lineClamp={2}>
              <UserText>{row.description}</UserText>
            </Text>
          ) : null}
          <PreviewLine label={t('wf.board.status')} value={row.ticket_status_name} />
          <PreviewLine label={t('wf.board.previewAssigned')} value={row.assigned_agent_name} />
          <PreviewLine label={t('wf.board.previewCustomer')} value={row.customer_name} />
          <SlaBadge row={row} />
          <Text size="xs" c="dimmed">
            {relative(row.created_at)} · <UserText>{row.created_by_name}</UserText>
          </Text>
        </Stack>
      </Paper>
    </Portal>
  )
}

function placeCard(el: HTMLElement | null, shown: Shown | null): void {
  if (!el || !shown) return
  const place = previewPosition({ x: shown.x, y: shown.y }, el.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight })
  el.style.left = `${place.left}px`
  el.style.top = `${place.top}px`
  el.style.visibility = 'visible'
}

function PreviewLine({ label, value }: { label: string; value: string | null | undefined }) {
  if (!value) return null
  return (
    <Text size="xs">
      <Text span c="dimmed" size="xs">
        {label}:
      </Text>{' '}
      <UserText>{value}</UserText>
    </Text>
  )
}
