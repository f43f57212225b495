// The reducer's steps against a codec that records what it was asked to draw and encode.
import { describe, expect, test } from 'vitest'
import { jpegName, reduceImage, scaledSize, type ImageCodec } from './image-reducer'

describe('image reducer', () => {
  const codec = (width: number, height: number, sizes: number[]): ImageCodec & { calls: number[][] } => {
    const calls: number[][] = []
    return {
      calls,
      decode: async () => (width ? { width, height } : null),
      encode: async (_img, w, h, q) => {
        calls.push([w, h, q])
        return new Blob([new Uint8Array(sizes[calls.length - 1] ?? 1)], { type: 'image/jpeg' })
      },
    }
  }
  const file = (bytes: number, name = 'photo.png', type = 'image/png') => new File([new Uint8Array(bytes)], name, { type })

  test.each([
    [3000, 2000, 512, 341],
    [2000, 3000, 341, 512],
    [512, 100, 512, 100],
    [10000, 1, 512, 1],
  ])('%ix%i scales to %ix%i', (w, h, sw, sh) => {
    const s = scaledSize(w, h)
    expect([s.width, s.height]).toEqual([sw, sh])
  })

  test('a large PNG becomes a 512 × 341 JPEG with the name ending in .jpg', async () => {
    const c = codec(3000, 2000, [300_000])
    const out = await reduceImage(file(2_000_000), c)
    expect(c.calls).toEqual([[512, 341, 0.85]])
    expect([out.name, out.type]).toEqual(['photo.jpg', 'image/jpeg'])
  })

  test('qualities step down until the result fits, and the last one is kept', async () => {
    const fits = codec(4000, 4000, [500_000, 420_000, 100_000])
    await reduceImage(file(3_000_000), fits)
    expect(fits.calls.map((c) => c[2])).toEqual([0.85, 0.7, 0.55])
    const never = codec(4000, 4000, [900_000, 800_000, 700_000])
    expect((await reduceImage(file(3_000_000), never)).size).toBe(700_000)
  })

  test.each([
    ['a small image within the limits', codec(400, 400, []), file(100_000, 'a.jpg', 'image/jpeg')],
    ['an undecodable file', codec(0, 0, []), file(5_000_000, 'x.bin', '')],
    ['an unscaled image that would not shrink', codec(500, 500, [600_000, 550_000, 520_000]), file(500_000)],
  ])('%s is returned unchanged', async (_what, c, f) => {
    expect(await reduceImage(f, c)).toBe(f)
  })

  test.each([
    ['team photo.png', 'team photo.jpg'],
    ['.png', 'avatar.jpg'],
    ['logo.final.webp', 'logo.final.jpg'],
    ['archive.tar.gz', 'archive.tar.jpg'],
    ['noext', 'noext.jpg'],
  ])('%s is sent as %s', (name, out) => expect(jpegName(name)).toBe(out))
})
