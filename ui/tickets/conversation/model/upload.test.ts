import { describe, expect, it } from 'vitest'
import { fileKind, sizeText, uploadProgress } from './upload'

describe('upload figures', () => {
  it.each([
    [[10, 30], [10, 0], 0.25],
    [[10, 30], [10, 15], 0.625],
    [[10, 30], [10, 30], 1],
    [[0], [0], 1],
    [[], [], 1],
  ])('sizes %j loaded %j → %f', (sizes, loaded, fraction) => {
    expect(uploadProgress(sizes, loaded)).toBe(fraction)
  })
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [600 * 1024 * 1024, '600.0 MB'],
  ])('%i bytes read %s', (n, text) => expect(sizeText(n)).toBe(text))
  it.each([
    ['image/png', 'image'],
    ['audio/wav', 'audio'],
    ['video/mp4', 'video'],
    ['application/pdf', 'file'],
  ])('%s is %s', (type, kind) => expect(fileKind(type)).toBe(kind))
})
