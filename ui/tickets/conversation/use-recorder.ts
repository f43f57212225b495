import { useCallback, useEffect, useRef, useState } from 'react'
import { encodeWav } from './model/wav'

export type RecorderState = { kind: 'idle' } | { kind: 'recording'; seconds: number } | { kind: 'preview'; file: File; url: string; seconds: number }

interface Capture {
  stream: MediaStream
  context: AudioContext
  node: ScriptProcessorNode
  source: MediaStreamAudioSourceNode
  blocks: Float32Array[]
}

// Microphone capture as mono float blocks of 4096 at the device's rate, kept whole until Stop makes
// them a WAV file; every device and node is released when recording ends in any way. The time shown
// is the audio captured, not the wall clock: on a busy machine the audio thread can lag, and a clock
// would promise seconds that are not in the file.
export function useRecorder(onError: (key: string) => void) {
  const [state, setState] = useState<RecorderState>({ kind: 'idle' })
  const capture = useRef<Capture | null>(null)
  const seconds = useRef(0)

  const release = useCallback(() => {
    const c = capture.current
    capture.current = null
    if (!c) return
    c.node.onaudioprocess = null
    c.source.disconnect()
    c.node.disconnect()
    c.stream.getTracks().forEach((t) => t.stop())
    void c.context.close().catch(() => {})
  }, [])

  useEffect(() => release, [release])

  const start = useCallback(async () => {
    if (!navigator.mediaDevices?.getUserMedia) return onError('chat.noMicrophone')
    let stream: MediaStream | null = null
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: true })
      const context = new AudioContext()
      const source = context.createMediaStreamSource(stream)
      const node = context.createScriptProcessor(4096, 1, 1)
      const blocks: Float32Array[] = []
      let samples = 0
      seconds.current = 0
      node.onaudioprocess = (e) => {
        const block = new Float32Array(e.inputBuffer.getChannelData(0))
        blocks.push(block)
        samples += block.length
        const whole = Math.floor(samples / context.sampleRate)
        if (whole === seconds.current) return
        seconds.current = whole
        setState({ kind: 'recording', seconds: whole })
      }
      source.connect(node)
      node.connect(context.destination)
      capture.current = { stream, context, node, source, blocks }
      setState({ kind: 'recording', seconds: 0 })
      // A context made outside a gesture's turn may start suspended and would capture nothing.
      void context.resume().catch(() => {})
    } catch {
      stream?.getTracks().forEach((t) => t.stop())
      release()
      setState({ kind: 'idle' })
      onError('chat.micDenied')
    }
  }, [onError, release])

  const stop = useCallback(() => {
    const c = capture.current
    const rate = c?.context.sampleRate ?? 48000
    const blocks = c?.blocks ?? []
    release()
    if (seconds.current < 1 || blocks.length === 0) return setState({ kind: 'idle' })
    const file = new File([encodeWav(blocks, rate)], 'voice-message.wav', { type: 'audio/wav' })
    setState({ kind: 'preview', file, url: URL.createObjectURL(file), seconds: seconds.current })
  }, [release])

  const discard = useCallback(() => {
    release()
    setState((s) => {
      if (s.kind === 'preview') URL.revokeObjectURL(s.url)
      return { kind: 'idle' }
    })
  }, [release])

  return { state, start, stop, discard }
}
