import { afterEach } from 'vitest'

// Node-environment suites (against the real service) have no document to clean.
if (typeof document !== 'undefined') {
  const { cleanup } = await import('@testing-library/react')
  afterEach(() => {
    cleanup()
  })
}
