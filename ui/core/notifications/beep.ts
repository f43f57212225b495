// One short tone per notification, never more than one per 250 ms.
export const BEEP_GAP_MS = 250
const FREQUENCY_HZ = 880
const LENGTH_S = 0.12
const RISE_S = 0.01
const QUIET = 0.0001
const LOUD = 0.8

/** The part of an audio context the beep uses. */
export interface ToneOutput {
  readonly currentTime: number
  readonly destination: AudioNode
  readonly state: string
  resume(): Promise<void>
  createOscillator(): OscillatorNode
  createGain(): GainNode
}

export type ToneOutputFactory = () => ToneOutput | null

function defaultFactory(): ToneOutput | null {
  const Ctor = typeof window === 'undefined' ? undefined : window.AudioContext
  return Ctor ? new Ctor() : null
}

export class Beeper {
  private output: ToneOutput | null = null
  private last = -Infinity
  private primed = false

  constructor(
    private readonly factory: ToneOutputFactory = defaultFactory,
    private readonly now: () => number = () => Date.now(),
  ) {}

  // Browsers keep audio muted until a gesture; the first press or key in the window opens it.
  primeOnGesture(target: EventTarget = window): void {
    if (this.primed) return
    this.primed = true
    const open = () => {
      target.removeEventListener('pointerdown', open, true)
      target.removeEventListener('keydown', open, true)
      this.ensureOutput()
    }
    target.addEventListener('pointerdown', open, true)
    target.addEventListener('keydown', open, true)
    // Opening the audio device can take a tenth of a second: do it while the window is idle, not
    // inside the task of the first notification (it stays muted until the first gesture).
    const idle = typeof requestIdleCallback === 'function' ? requestIdleCallback : (run: () => void) => setTimeout(run, 1000)
    idle(() => void this.ensureOutput())
  }

  /** True when a tone was started. */
  beep(): boolean {
    const at = this.now()
    if (at - this.last < BEEP_GAP_MS) return false
    this.last = at
    const output = this.ensureOutput()
    if (!output) return false
    try {
      playTone(output)
      return true
    } catch {
      return false
    }
  }

  private ensureOutput(): ToneOutput | null {
    try {
      this.output ??= this.factory()
      if (this.output?.state === 'suspended') void this.output.resume().catch(() => undefined)
    } catch {
      this.output = null
    }
    return this.output
  }
}

function playTone(output: ToneOutput): void {
  const start = output.currentTime
  const oscillator = output.createOscillator()
  const gain = output.createGain()
  oscillator.type = 'sine'
  oscillator.frequency.setValueAtTime(FREQUENCY_HZ, start)
  gain.gain.setValueAtTime(QUIET, start)
  gain.gain.exponentialRampToValueAtTime(LOUD, start + RISE_S)
  gain.gain.exponentialRampToValueAtTime(QUIET, start + LENGTH_S)
  oscillator.connect(gain).connect(output.destination)
  oscillator.start(start)
  oscillator.stop(start + LENGTH_S)
}

export const beeper = new Beeper()
