// Runs the image reducer in a worker: the page posts a File and gets a File back.
import { browserCodec, reduceImage } from './image-reducer'

self.onmessage = async (event: MessageEvent<File>) => {
  const reduced = await reduceImage(event.data, browserCodec)
  ;(self as unknown as Worker).postMessage(reduced)
}
