export interface NavigateOptions {
  replace?: boolean
}

export type Navigator = (path: string, options?: NavigateOptions) => Promise<void> | void

// The router registers its own navigation once it exists; before that a full page load does.
let navigator: Navigator = (path, options) => {
  if (typeof location === 'undefined') return
  if (options?.replace) location.replace(path)
  else location.assign(path)
}

export function setNavigator(next: Navigator): void {
  navigator = next
}

export function navigate(path: string, options?: NavigateOptions): Promise<void> {
  try {
    return Promise.resolve(navigator(path, options))
  } catch (err) {
    return Promise.reject(err instanceof Error ? err : new Error(String(err)))
  }
}
