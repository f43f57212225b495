export { theme, cssVariablesResolver, colorSchemeManager } from './theme'
export { DataTable, type Column, type DataTableProps } from './data-table'
export { Chip, StatusChip, PriorityChip } from './chips'
export { LogoPicker, type LogoPickerProps } from './logo-picker'
