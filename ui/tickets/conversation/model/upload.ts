// Files into a conversation: by grant (ask, PUT each file to its address, report completion), else
// through the service's multipart upload.
import { chatApi } from '../../api'
import type { CompletedFile, UploadGrant } from '../../model/chat'

export const MAX_FILE_BYTES = 500 * 1024 * 1024
export const ACCEPTED_FILES = 'image/*,video/*,audio/*,.pdf,.doc,.docx,.zip,.rar,.7z'

export type UploadResult = { ok: true; fallback: boolean } | { ok: false; message: string; tooLarge: boolean }

/** "{n} B", "{n.n} KB" or "{n.n} MB", steps of 1024. */
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`
}

/** Each file's loaded bytes summed over the total; 1 for an empty total. */
export function uploadProgress(sizes: number[], loaded: number[]): number {
  const total = sizes.reduce((a, b) => a + b, 0)
  if (total === 0) return 1
  return sizes.reduce((sum, size, i) => sum + Math.min(loaded[i] ?? 0, size), 0) / total
}

export function fileKind(type: string): 'image' | 'audio' | 'video' | 'file' {
  if (type.startsWith('image/')) return 'image'
  if (type.startsWith('audio/')) return 'audio'
  if (type.startsWith('video/')) return 'video'
  return 'file'
}

export const FALLBACK_ERROR = 'Upload failed. Please try again.'
const STORAGE_UNREACHABLE = 'Could not reach storage. Check the bucket CORS rules.'

/** The answer's `error`, else `message`, else its text, else the fixed text. */
export async function errorText(res: Response): Promise<string> {
  const text = await res.text().catch(() => '')
  try {
    const body = JSON.parse(text) as { error?: unknown; message?: unknown }
    if (typeof body.error === 'string' && body.error) return body.error
    if (typeof body.message === 'string' && body.message) return body.message
  } catch {
    // not JSON: the text itself
  }
  return text || FALLBACK_ERROR
}

interface PutOutcome {
  status: number
  body: string
  aborted?: boolean
}

// XMLHttpRequest, because fetch reports no upload progress.
function putFile(url: string, file: Blob, type: string, onLoaded: (n: number) => void): Promise<PutOutcome> {
  return new Promise((resolve) => {
    const xhr = new XMLHttpRequest()
    xhr.open('PUT', url)
    xhr.setRequestHeader('Content-Type', type)
    xhr.upload.onprogress = (e) => onLoaded(e.loaded)
    xhr.onload = () => resolve({ status: xhr.status, body: xhr.responseText })
    xhr.onerror = () => resolve({ status: 0, body: STORAGE_UNREACHABLE })
    xhr.onabort = () => resolve({ status: 0, body: '', aborted: true })
    xhr.send(file)
  })
}

function storageDetail(status: number, body: string): string {
  const code = /<Code>([^<]+)<\/Code>/.exec(body)?.[1]
  return code ? `${code} (${status})` : `Upload failed (${status})`
}

async function fallback(nick: string, ticketId: string, files: File[], content: string): Promise<UploadResult> {
  const form = new FormData()
  form.append('content', content)
  for (const f of files) form.append('attachments', f, f.name)
  const res = await chatApi.upload(nick, { ticket_id: ticketId, body: form })
  if (res.ok) return { ok: true, fallback: true }
  return { ok: false, message: await errorText(res), tooLarge: res.status === 413 }
}

export async function uploadFiles(
  nick: string,
  ticketId: string,
  files: File[],
  content: string,
  onProgress?: (fraction: number) => void,
): Promise<UploadResult> {
  if (files.length === 0) return fallback(nick, ticketId, files, content)
  const manifest = files.map((f) => ({ file_name: f.name, size_bytes: f.size, mime_type: f.type || 'application/octet-stream' }))
  let granted: Response
  try {
    granted = await chatApi.uploadGrant(nick, { ticket_id: ticketId, body: { files: manifest } })
  } catch {
    return fallback(nick, ticketId, files, content)
  }
  if (granted.status === 404) return fallback(nick, ticketId, files, content)
  if (!granted.ok) return { ok: false, message: await errorText(granted), tooLarge: granted.status === 413 }
  const grants = ((await granted.json().catch(() => null)) as { data?: { grants?: unknown } } | null)?.data?.grants
  if (!Array.isArray(grants) || grants.length !== files.length) return fallback(nick, ticketId, files, content)
  const sizes = files.map((f) => f.size)
  const loaded = sizes.map(() => 0)
  const done: CompletedFile[] = []
  for (const [i, file] of files.entries()) {
    const g = grants[i] as UploadGrant
    const type = manifest[i]?.mime_type ?? 'application/octet-stream'
    const outcome = await putFile(g.upload_url, file, g.mime_type || type, (n) => {
      loaded[i] = n
      onProgress?.(uploadProgress(sizes, loaded))
    })
    if (outcome.aborted) return { ok: false, message: FALLBACK_ERROR, tooLarge: false }
    if (outcome.status === 0) {
      console.warn('Direct S3 upload unavailable, falling back through the API.')
      return fallback(nick, ticketId, files, content)
    }
    if (outcome.status < 200 || outcome.status > 299) {
      return { ok: false, message: `Upload failed: ${storageDetail(outcome.status, outcome.body)}`, tooLarge: false }
    }
    loaded[i] = file.size
    onProgress?.(uploadProgress(sizes, loaded))
    done.push({ key: g.key, file_name: file.name, mime_type: type })
  }
  const completed = await chatApi.uploadComplete(nick, { ticket_id: ticketId, body: { content, files: done } })
  if (completed.ok) return { ok: true, fallback: false }
  return { ok: false, message: await errorText(completed), tooLarge: completed.status === 413 }
}
