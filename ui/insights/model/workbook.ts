// Writes a sheet as an Office Open XML workbook. Every cell is a text cell, so a value such as
// "=HYPERLINK(...)" stays the text it was and never runs as a formula.
import ExcelJS from 'exceljs'
import type { SheetData } from './report-rules'

export const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'

export async function workbookBytes(sheet: SheetData): Promise<Uint8Array<ArrayBuffer>> {
  const book = new ExcelJS.Workbook()
  const ws = book.addWorksheet(sheet.name)
  ws.columns = sheet.widths.map((width) => ({ width }))
  for (const row of sheet.rows) {
    const r = ws.addRow(row.map((cell) => String(cell)))
    r.eachCell((c) => {
      c.numFmt = '@'
    })
  }
  return new Uint8Array(await book.xlsx.writeBuffer()) as Uint8Array<ArrayBuffer>
}
