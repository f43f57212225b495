import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { App } from '../app'
import { applyLanguage } from '../core'

const container = document.getElementById('root')
// A chosen language's messages load first, so the first screen never shows in another language.
if (container) {
  void applyLanguage().finally(() =>
    createRoot(container).render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  )
}
