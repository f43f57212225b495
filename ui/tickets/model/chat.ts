// The conversation of a ticket and the records of its attachment uploads.

export interface ChatAttachment {
  file_url: string
  file_name: string
  /** 3 image, 2 audio, 4 video, other a generic file. */
  file_type: number
  mime_type: string
}

export interface ChatMessage {
  id?: string
  content: string
  sender_id: string
  sender_name: string
  created_at: string
  /** 1 ordinary message, 5 system event. */
  type: number
  /** 1 internal note. */
  view_type?: number
  is_edited?: boolean
  attachments?: ChatAttachment[]
}

export interface MessageEdit {
  content: string
}

export interface FileManifestEntry {
  file_name: string
  size_bytes: number
  mime_type: string
}

export interface UploadGrant {
  upload_url: string
  key: string
  mime_type?: string
}

export interface CompletedFile {
  key: string
  file_name: string
  mime_type: string
}

export interface UploadGrantRequest {
  files: FileManifestEntry[]
}

export interface UploadCompleteRequest {
  content: string
  files: CompletedFile[]
}

export interface SavedReplyBody {
  title: string
  content: string
}
