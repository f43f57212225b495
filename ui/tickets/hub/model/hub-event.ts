export type HubData = Record<string, unknown>

export interface HubEvent {
  type: string
  data: HubData
  /** The service's sequence number for this workspace's events, when it sends one. */
  seq?: number
}

/** What the in-window channel carries: the event with `is_own_message` added to a copy of `data`. */
export interface HubMessage {
  type: string
  data: HubData & { is_own_message: boolean }
}

export const RESYNC = 'RESYNC'

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

// A frame that is not JSON or not an object with a type is dropped.
export function parseHubFrame(text: unknown): HubEvent | null {
  if (typeof text !== 'string') return null
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return null
  }
  if (!isObject(value) || typeof value['type'] !== 'string') return null
  const seq = value['seq']
  return {
    type: value['type'],
    data: isObject(value['data']) ? value['data'] : {},
    ...(typeof seq === 'number' && Number.isSafeInteger(seq) ? { seq } : {}),
  }
}

/** A field as text: numbers are shown as they are, anything else is empty. */
export function field(data: HubData, key: string): string {
  const value = data[key]
  if (typeof value === 'string') return value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return ''
}

export function toMessage(event: HubEvent, userId: string): HubMessage {
  const sender = field(event.data, 'sender_id')
  return { type: event.type, data: { ...event.data, is_own_message: sender !== '' && sender === userId } }
}
