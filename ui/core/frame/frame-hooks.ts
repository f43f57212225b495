// The moments later parts of the program attach their work to. Steps run in
// registration order; a failing step is logged and never stops the others.
export interface WorkspaceEntry {
  nickname: string
  /** The nickname the frame served before, null on the frame's first open. */
  previous: string | null
}

type Step<A extends unknown[]> = (...args: A) => unknown

function hookOf<A extends unknown[]>(name: string) {
  const steps: Step<A>[] = []
  return {
    register(step: Step<A>): () => void {
      steps.push(step)
      return () => {
        const at = steps.indexOf(step)
        if (at >= 0) steps.splice(at, 1)
      }
    },
    run(...args: A): void {
      for (const step of steps.slice()) {
        try {
          void Promise.resolve(step(...args)).catch((err: unknown) => console.warn(`[frame] ${name} step failed:`, err))
        } catch (err) {
          console.warn(`[frame] ${name} step failed:`, err)
        }
      }
    },
  }
}

const firstOpen = hookOf<[]>('first open')
const workspaceEntry = hookOf<[WorkspaceEntry]>('workspace entry')
const pageVisible = hookOf<[]>('page visible')
const frameLeft = hookOf<[]>('frame left')

export const onFirstOpen = firstOpen.register
export const onWorkspaceEntry = workspaceEntry.register
export const onPageVisible = pageVisible.register
/** The frame goes away (sign-out, leaving every workspace route): live connections close here. */
export const onFrameLeft = frameLeft.register

export const runFirstOpen = firstOpen.run
export const runWorkspaceEntry = workspaceEntry.run
export const runPageVisible = pageVisible.run
export const runFrameLeft = frameLeft.run
