import { Badge, type MantineColor } from '@mantine/core'
import { useT } from '../i18n/language'
import { UserText } from '../i18n/user-text'

const CHIP_STYLE = { flexShrink: 0, maxWidth: '100%', textTransform: 'none' } as const

// A chip is one line whatever its text: it shrinks with an ellipsis rather than wrap.
export function Chip({ label, color = 'gray', title }: { label: string; color?: MantineColor; title?: string }) {
  return (
    <Badge variant="light" color={color} radius="sm" style={CHIP_STYLE} title={title ?? label} className="q-chip">
      <UserText>{label}</UserText>
    </Badge>
  )
}

const STATUS_COLORS: Readonly<Record<string, MantineColor>> = { open: 'blue', pending: 'yellow', resolved: 'green', closed: 'gray' }

/** A ticket status by its system code ("open", "pending", "resolved", "closed") and its shown name. */
export function StatusChip({ name, system }: { name: string; system?: string }) {
  return <Chip label={name} color={STATUS_COLORS[system ?? ''] ?? 'gray'} />
}

const PRIORITY_KEYS = ['priority.low', 'priority.medium', 'priority.high', 'priority.urgent'] as const
const PRIORITY_COLORS: readonly MantineColor[] = ['gray', 'blue', 'orange', 'red']

/** Priority 0 (low) to 3 (urgent); anything else shows as low. */
export function PriorityChip({ priority }: { priority: number }) {
  const t = useT()
  const at = Number.isInteger(priority) && priority >= 0 && priority <= 3 ? priority : 0
  return <Chip label={t(PRIORITY_KEYS[at] ?? 'priority.low')} color={PRIORITY_COLORS[at] ?? 'gray'} />
}
