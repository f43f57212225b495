import { describe, expect, it } from 'vitest'
import { encodeWav, recordingTime } from './wav'

describe('WAV file', () => {
  it('writes the 44-byte header and clamped 16-bit samples', () => {
    const bytes = new Uint8Array(encodeWav([new Float32Array([0, 1, -1]), new Float32Array([0.5, 2, -2])], 8000))
    const view = new DataView(bytes.buffer)
    const text = (at: number) => String.fromCharCode(...bytes.slice(at, at + 4))
    expect([text(0), text(8), text(12), text(36)]).toEqual(['RIFF', 'WAVE', 'fmt ', 'data'])
    expect(view.getUint32(4, true)).toBe(36 + 12)
    expect([view.getUint32(16, true), view.getUint16(20, true), view.getUint16(22, true)]).toEqual([16, 1, 1])
    expect([view.getUint32(24, true), view.getUint32(28, true), view.getUint16(32, true), view.getUint16(34, true)]).toEqual([8000, 16000, 2, 16])
    expect(view.getUint32(40, true)).toBe(12)
    const samples = Array.from({ length: 6 }, (_, i) => view.getInt16(44 + i * 2, true))
    expect(samples).toEqual([0, 32767, -32768, 16383, 32767, -32768])
  })
  it.each([
    [0, '0:00'],
    [9, '0:09'],
    [75, '1:15'],
  ])('%i s reads %s', (s, text) => expect(recordingTime(s)).toBe(text))
})
