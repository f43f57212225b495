// Shrinks a chosen picture before upload: at most 512 px on its longer side and 400 KiB, as JPEG.
// It never fails: on any problem the chosen file goes up unchanged.

export const REDUCER = { maxSide: 512, maxBytes: 409_600, qualities: [0.85, 0.7, 0.55] } as const

export interface ImageTools {
  /** Width and height after orientation, or null when the file cannot be decoded. */
  decode(file: Blob): Promise<{ width: number; height: number; draw(width: number, height: number): unknown } | null>
  /** The drawn picture over white as JPEG at this quality. */
  encode(drawn: unknown, quality: number): Promise<Blob | null>
}

export function scaleFor(width: number, height: number): number {
  return Math.min(1, REDUCER.maxSide / Math.max(width, height))
}

export function jpegName(name: string): string {
  const base = name.replace(/\.[^.]*$/, '')
  return `${base || 'avatar'}.jpg`
}

export async function reduceImage(file: File, tools: ImageTools = browserImageTools): Promise<File> {
  try {
    const image = await tools.decode(file)
    if (!image || !image.width || !image.height) return file
    const scale = scaleFor(image.width, image.height)
    if (scale === 1 && file.size <= REDUCER.maxBytes) return file
    const drawn = image.draw(Math.max(1, Math.round(image.width * scale)), Math.max(1, Math.round(image.height * scale)))
    let result: Blob | null = null
    for (const quality of REDUCER.qualities) {
      result = await tools.encode(drawn, quality)
      if (result && result.size <= REDUCER.maxBytes) break
    }
    if (!result) return file
    if (scale === 1 && result.size >= file.size) return file
    return new File([result], jpegName(file.name), { type: 'image/jpeg' })
  } catch {
    return file
  }
}

export const browserImageTools: ImageTools = {
  async decode(file) {
    if (typeof createImageBitmap !== 'function') return null
    const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' })
    return {
      width: bitmap.width,
      height: bitmap.height,
      draw(width, height) {
        const canvas = document.createElement('canvas')
        canvas.width = width
        canvas.height = height
        const g = canvas.getContext('2d')
        if (!g) return null
        g.fillStyle = '#fff'
        g.fillRect(0, 0, width, height)
        g.drawImage(bitmap, 0, 0, width, height)
        return canvas
      },
    }
  },
  encode(drawn, quality) {
    const canvas = drawn as HTMLCanvasElement | null
    if (!canvas) return Promise.resolve(null)
    return new Promise((resolve) => canvas.toBlob((blob) => resolve(blob), 'image/jpeg', quality))
  },
}
