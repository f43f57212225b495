// Shrinks a chosen picture before upload: largest side 512 px, at most 400 KiB, JPEG steps 0.85,
// 0.70, 0.55. It never fails: any problem gives the file back as chosen.

export const REDUCER = { maxSide: 512, maxBytes: 409_600, qualities: [0.85, 0.7, 0.55] } as const

export interface Decoded {
  width: number
  height: number
}

/** What the reducer needs from the platform; the browser's lives in `browserCodec`. */
export interface ImageCodec<Image extends Decoded = Decoded> {
  decode(file: Blob): Promise<Image | null>
  /** Draws the image at the size over white and encodes it as JPEG. */
  encode(image: Image, width: number, height: number, quality: number): Promise<Blob>
}

export function scaledSize(width: number, height: number, maxSide: number = REDUCER.maxSide) {
  const scale = Math.min(1, maxSide / Math.max(width, height))
  return { scale, width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) }
}

export function jpegName(name: string): string {
  const stem = name.replace(/\.[^.]*$/, '')
  return `${stem || 'avatar'}.jpg`
}

export async function reduceImage<Image extends Decoded>(file: File, codec: ImageCodec<Image>): Promise<File> {
  try {
    const image = await codec.decode(file)
    if (!image || !image.width || !image.height) return file
    const size = scaledSize(image.width, image.height)
    if (size.scale === 1 && file.size <= REDUCER.maxBytes) return file
    let result: Blob | null = null
    for (const quality of REDUCER.qualities) {
      result = await codec.encode(image, size.width, size.height, quality)
      if (result.size <= REDUCER.maxBytes) break
    }
    if (!result) return file
    if (size.scale === 1 && result.size >= file.size) return file
    return new File([result], jpegName(file.name), { type: 'image/jpeg' })
  } catch {
    return file
  }
}

/** The platform's decoder and an off-screen canvas, so the work stays off the page's thread when run in a worker. */
export const browserCodec: ImageCodec<ImageBitmap> = {
  async decode(file) {
    if (typeof createImageBitmap !== 'function') return null
    return createImageBitmap(file, { imageOrientation: 'from-image' })
  },
  async encode(image, width, height, quality) {
    const canvas = new OffscreenCanvas(width, height)
    const g = canvas.getContext('2d')
    if (!g) throw new Error('no 2d context')
    g.fillStyle = '#ffffff'
    g.fillRect(0, 0, width, height)
    g.drawImage(image, 0, 0, width, height)
    return canvas.convertToBlob({ type: 'image/jpeg', quality })
  },
}
