import type { SheetData } from './report-rules'
import { XLSX_TYPE } from './workbook'

/** The workbook of a sheet as a file, written in a worker where the runtime has them. */
export async function workbookBlob(sheet: SheetData): Promise<Blob> {
  if (typeof Worker === 'undefined') {
    const { workbookBytes } = await import('./workbook')
    return new Blob([await workbookBytes(sheet)], { type: XLSX_TYPE })
  }
  const worker = new Worker(new URL('./workbook-worker.ts', import.meta.url), { type: 'module' })
  try {
    const answer = await new Promise<{ bytes?: Uint8Array<ArrayBuffer>; error?: string }>((resolve, reject) => {
      worker.onmessage = (e) => resolve(e.data as { bytes?: Uint8Array<ArrayBuffer>; error?: string })
      worker.onerror = (e) => reject(new Error(e.message || 'the workbook could not be written'))
      worker.postMessage(sheet)
    })
    if (!answer.bytes) throw new Error(answer.error || 'the workbook could not be written')
    return new Blob([answer.bytes], { type: XLSX_TYPE })
  } finally {
    worker.terminate()
  }
}
