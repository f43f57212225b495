export type Navigator = (path: string) => Promise<void> | void

// The router registers its own navigation once it exists; before that a full page load does.
let navigator: Navigator = (path) => {
  if (typeof location !== 'undefined') location.assign(path)
}

export function setNavigator(next: Navigator): void {
  navigator = next
}

export function navigate(path: string): Promise<void> {
  try {
    return Promise.resolve(navigator(path))
  } catch (err) {
    return Promise.reject(err instanceof Error ? err : new Error(String(err)))
  }
}
