import { Chip } from '../../core'

const CATEGORY_COLORS: Readonly<Record<string, string>> = {
  Open: 'blue',
  'In Progress': 'yellow',
  'Waiting Customer': 'grape',
  'Waiting for Customer': 'grape',
  Resolved: 'teal',
  Closed: 'green',
}

/** A status category by its name, coloured as the workflow screens show it. */
export function CategoryPill({ name, label }: { name: string; label?: string }) {
  return <Chip label={label ?? name} color={CATEGORY_COLORS[name] ?? 'gray'} />
}
