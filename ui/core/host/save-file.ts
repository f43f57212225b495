import { insideHost } from './bridge'
import { invoke } from './invoke'

export const SAVE_FILE_COMMAND = 'plugin:download|save'

export interface SavedFile {
  /** Where the host put it; absent when the browser's own download took it. */
  path?: string
  name: string
}

function base64Of(bytes: Uint8Array): string {
  let text = ''
  const chunk = 0x8000
  for (let i = 0; i < bytes.length; i += chunk) text += String.fromCharCode(...bytes.subarray(i, i + chunk))
  return btoa(text)
}

/** Hands a file to the host, which saves it in the download folder without overwriting and tells the user; a browser downloads it. */
export async function saveFile(name: string, blob: Blob): Promise<SavedFile> {
  if (insideHost()) {
    const bytes = new Uint8Array(await blob.arrayBuffer())
    return invoke<SavedFile>(SAVE_FILE_COMMAND, { name, data: base64Of(bytes), mime: blob.type })
  }
  const url = URL.createObjectURL(blob)
  try {
    const a = document.createElement('a')
    a.href = url
    a.download = name
    a.rel = 'noopener'
    document.body.appendChild(a)
    a.click()
    a.remove()
  } finally {
    // The click has started the download; the address is not needed after this turn.
    setTimeout(() => URL.revokeObjectURL(url), 0)
  }
  return { name }
}
