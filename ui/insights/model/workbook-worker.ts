// Builds the workbook away from the screen's thread: a large view's export never stalls the page.
import type { SheetData } from './report-rules'
import { workbookBytes } from './workbook'

self.onmessage = async (e: MessageEvent<SheetData>) => {
  try {
    const bytes = await workbookBytes(e.data)
    ;(self as unknown as Worker).postMessage({ bytes }, [bytes.buffer])
  } catch (err) {
    ;(self as unknown as Worker).postMessage({ error: err instanceof Error ? err.message : String(err) })
  }
}
