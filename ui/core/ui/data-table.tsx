import { Alert, Button, Skeleton, Table, Text } from '@mantine/core'
import type { KeyboardEvent, ReactNode } from 'react'
import { useT } from '../i18n/language'
import './data-table.css'

export interface Column<Row> {
  key: string
  header: ReactNode
  cell: (row: Row) => ReactNode
  /** CSS width ("8rem", "20%"); columns without one share what is left. */
  width?: string
  /** Left out when the table is narrower than sm 560 px, md 720 px or lg 960 px. */
  hideBelow?: 'sm' | 'md' | 'lg'
  align?: 'start' | 'center' | 'end'
  /** The full text shown on hover when the cell is shortened. */
  title?: (row: Row) => string
}

export interface DataTableProps<Row> {
  label: string
  columns: readonly Column<Row>[]
  /** Undefined while nothing has been loaded yet. */
  rows: readonly Row[] | undefined
  rowKey: (row: Row) => string
  onRowClick?: (row: Row) => void
  loading?: boolean
  /** A failure: shown in place of the rows when there are none, above them otherwise. */
  error?: string | null
  onRetry?: () => void
  emptyText: string
  /** Placeholder rows while loading. */
  skeletonRows?: number
}

function cellProps<Row>(column: Column<Row>) {
  return {
    className: column.hideBelow ? `q-cell q-hide-below-${column.hideBelow}` : 'q-cell',
    style: column.align ? { textAlign: column.align } : undefined,
  }
}

function ErrorNote({ text, onRetry }: { text: string; onRetry?: (() => void) | undefined }) {
  const t = useT()
  return (
    <Alert color="red" variant="light" role="alert" className="q-table-error">
      <Text size="sm" component="span">
        {text}
      </Text>
      {onRetry ? (
        <Button size="compact-sm" variant="subtle" color="red" ms="sm" onClick={onRetry}>
          {t('action.retry')}
        </Button>
      ) : null}
    </Alert>
  )
}

// One line per row whatever the data: long cells end in an ellipsis, narrow tables drop the
// columns marked to give way.
export function DataTable<Row>(props: DataTableProps<Row>) {
  const { label, columns, rows, rowKey, onRowClick, loading, error, onRetry, emptyText, skeletonRows = 5 } = props
  const openOnKey = (row: Row) => (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== ' ') return
    event.preventDefault()
    onRowClick?.(row)
  }
  const placeholder = rows === undefined && loading
  const body =
    rows === undefined || rows.length === 0
      ? null
      : rows.map((row) => (
          <Table.Tr
            key={rowKey(row)}
            className={onRowClick ? 'q-row q-row-link' : 'q-row'}
            {...(onRowClick ? { tabIndex: 0, onClick: () => onRowClick(row), onKeyDown: openOnKey(row) } : {})}
          >
            {columns.map((column) => (
              <Table.Td key={column.key} {...cellProps(column)} title={column.title?.(row)}>
                {column.cell(row)}
              </Table.Td>
            ))}
          </Table.Tr>
        ))
  return (
    <div className="q-table-box">
      {error && rows && rows.length > 0 ? <ErrorNote text={error} onRetry={onRetry} /> : null}
      <Table
        className="q-table"
        aria-label={label}
        aria-busy={loading ? true : undefined}
        highlightOnHover={Boolean(onRowClick)}
        verticalSpacing="xs"
      >
        <colgroup>
          {columns.map((column) => (
            <col
              key={column.key}
              className={column.hideBelow ? `q-hide-below-${column.hideBelow}` : undefined}
              style={column.width ? { width: column.width } : undefined}
            />
          ))}
        </colgroup>
        <Table.Thead>
          <Table.Tr>
            {columns.map((column) => (
              <Table.Th key={column.key} scope="col" {...cellProps(column)}>
                {column.header}
              </Table.Th>
            ))}
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {placeholder
            ? Array.from({ length: skeletonRows }, (_, at) => (
                <Table.Tr key={at} className="q-row">
                  {columns.map((column) => (
                    <Table.Td key={column.key} {...cellProps(column)}>
                      <Skeleton height={14} radius="sm" />
                    </Table.Td>
                  ))}
                </Table.Tr>
              ))
            : body}
        </Table.Tbody>
      </Table>
      {!placeholder && error && (!rows || rows.length === 0) ? <ErrorNote text={error} onRetry={onRetry} /> : null}
      {!placeholder && !error && rows && rows.length === 0 ? (
        <Text c="dimmed" size="sm" className="q-table-empty">
          {emptyText}
        </Text>
      ) : null}
    </div>
  )
}
