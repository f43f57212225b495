// The value-saving routine of the creation forms: values are written once, right after their record exists.
import type { CustomFieldValue } from './custom-fields'

/** Non-blank values only, each as text, in the order of the map. */
export function filledCustomValues(values: Readonly<Record<string, string>>): CustomFieldValue[] {
  return Object.entries(values)
    .filter(([id, v]) => id !== '' && (v ?? '').trim() !== '')
    .map(([field_definition_id, value]) => ({ field_definition_id, value: String(value) }))
}

/** Why the values were not saved, or null when they were (nothing to send counts as saved). */
export async function saveCustomValues(
  values: Readonly<Record<string, string>>,
  write: (list: CustomFieldValue[]) => Promise<Response>,
): Promise<string | null> {
  const list = filledCustomValues(values)
  if (list.length === 0) return null
  let res: Response
  try {
    res = await write(list)
  } catch (err) {
    return err instanceof Error ? err.message : String(err)
  }
  if (res.ok) return null
  const body = (await res.json().catch(() => ({}))) as { message?: unknown }
  return typeof body.message === 'string' && body.message ? body.message : String(res.status)
}
