import { browserCodec, reduceImage } from './image-reducer'

/** The reducer in a worker where the platform has one (off the page's thread), else in place. */
export function reducePicture(file: File): Promise<File> {
  if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined') return reduceImage(file, browserCodec)
  return new Promise((resolve) => {
    const worker = new Worker(new URL('./image-reducer-worker.ts', import.meta.url), { type: 'module' })
    const done = (result: File) => {
      worker.terminate()
      resolve(result)
    }
    worker.onmessage = (e: MessageEvent<File>) => done(e.data instanceof File ? e.data : file)
    worker.onerror = () => done(file)
    worker.postMessage(file)
  })
}
