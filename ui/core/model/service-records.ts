// Records of the workspace-wide groups that every area reads: notifications,
// permissions, countries, currencies and storage usage.

export type NotificationType =
  'NEW_TICKET' | 'TICKET_STATUS' | 'TICKET_ASSIGNED' | 'SLA_BREACH' | 'SLA_NEARING' | 'NEW_MESSAGE' | 'CUSTOMER_ENQUIRY' | 'PARTICIPANT_ADDED'

export interface NotificationRecord {
  id: string
  title: string
  body: string
  type: NotificationType | string
  ticket_id?: string
  created_at: string
  read_at: string | null
}

/** `data` of the notification list answer. */
export interface NotificationList {
  notifications: NotificationRecord[]
  unread_count?: number
}

export interface PermissionRecord {
  id: string
  resource: string
  action: 'create' | 'read' | 'update' | 'delete' | string
}

/** `data` of `getMyPermissions`. */
export interface MyPermissions {
  permissions: Pick<PermissionRecord, 'resource' | 'action'>[]
  is_owner: boolean
}

export interface PermissionAssignment {
  permission_ids: string[]
}

export interface CountryRecord {
  id: string
  name: string
  phone_number_code: string
  phone_digit_count: number
  region_label?: string
  region_type?: string
  postal_label?: string
  postal_code_label?: string
}

export interface StoredFile {
  id: string
  file_name: string
  mime_type: string
  created_at: string
  size_bytes: number
  /** The all-zero UUID means no ticket. */
  ticket_id: string
}

export interface StorageUsage {
  used_bytes: number
  file_count: number
  unsized_files: number
  largest_files: StoredFile[]
}
