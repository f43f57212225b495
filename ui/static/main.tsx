import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { App } from '../app'
import { applyLanguage } from '../core'

// The entry's stylesheet arrives as a preload (see vite.config.ts); it applies before anything renders.
function entryStyle(): Promise<void> {
  const link = document.getElementById('entry-style')
  if (!(link instanceof HTMLLinkElement) || link.rel === 'stylesheet') return Promise.resolve()
  return new Promise((resolve) => {
    link.addEventListener('load', () => resolve(), { once: true })
    link.addEventListener('error', () => resolve(), { once: true })
    link.rel = 'stylesheet'
  })
}

const container = document.getElementById('root')
// A chosen language's messages load first, so the first screen never shows in another language.
if (container) {
  void Promise.allSettled([applyLanguage(), entryStyle()]).then(() =>
    createRoot(container).render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  )
}
