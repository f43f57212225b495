import { describe, expect, test } from 'vitest'
import { jpegName, reduceImage, type ImageTools } from './image-reducer'

// Decoding and encoding stand in for the browser's: sizes are what the rules look at.
function tools(width: number, height: number, encodedSizes: number[]): ImageTools & { drawn: number[][]; qualities: number[] } {
  const t = {
    drawn: [] as number[][],
    qualities: [] as number[],
    decode: async () => ({ width, height, draw: (w: number, h: number) => t.drawn.push([w, h]) }),
    encode: async (_: unknown, quality: number) => {
      t.qualities.push(quality)
      return new Blob([new Uint8Array(encodedSizes[t.qualities.length - 1] ?? 1)])
    },
  }
  return t
}

const file = (name: string, size: number, type = 'image/png') => new File([new Uint8Array(size)], name, { type })

describe('image reducer', () => {
  test('a 3000 × 2000 PNG of 2 MB becomes a 512 × 341 JPEG with the same name', async () => {
    const t = tools(3000, 2000, [90_000])
    const out = await reduceImage(file('team photo.png', 2_000_000), t)
    expect(t.drawn).toEqual([[512, 341]])
    expect(out.name).toBe('team photo.jpg')
    expect(out.type).toBe('image/jpeg')
  })

  test('a 400 × 400 JPEG of 100 KB is returned unchanged', async () => {
    const input = file('logo.jpeg', 100_000, 'image/jpeg')
    expect(await reduceImage(input, tools(400, 400, []))).toBe(input)
  })

  test('qualities step down until the result fits, keeping the last when none does', async () => {
    const t = tools(1000, 1000, [500_000, 450_000, 420_000])
    const out = await reduceImage(file('x.gif', 3_000_000), t)
    expect(t.qualities).toEqual([0.85, 0.7, 0.55])
    expect(out.size).toBe(420_000)
  })

  test('an unscaled picture that would not shrink stays as it was; undecodable files too', async () => {
    const big = file('wide.webp', 500_000)
    expect(await reduceImage(big, tools(300, 200, [600_000, 600_000, 600_000]))).toBe(big)
    const broken: ImageTools = { decode: async () => null, encode: async () => null }
    expect(await reduceImage(big, broken)).toBe(big)
  })

  test.each([
    ['photo.png', 'photo.jpg'],
    ['.png', 'avatar.jpg'],
    ['archive.tar.gz', 'archive.tar.jpg'],
    ['noext', 'noext.jpg'],
  ])('%s → %s', (name, out) => expect(jpegName(name)).toBe(out))
})
