import { defineConfig, type Plugin } from 'vitest/config'
import react from '@vitejs/plugin-react'
import { fileURLToPath } from 'node:url'

const uiDir = fileURLToPath(new URL('.', import.meta.url))

// The host serves every file by its absolute path, so the build stamp and the runtime
// environment script live at fixed, unhashed names under /_app/.
function buildStamp(): Plugin {
  const version = String(Date.now())
  return {
    name: 'quelt-build-stamp',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: '_app/version.json', source: JSON.stringify({ version }) })
      this.emitFile({ type: 'asset', fileName: '_app/env.js', source: 'export const env={}\n' })
    },
  }
}

export default defineConfig({
  root: `${uiDir}static`,
  publicDir: `${uiDir}static/public`,
  base: '/',
  plugins: [react(), buildStamp()],
  build: {
    outDir: `${uiDir}dist`,
    emptyOutDir: true,
    assetsDir: '_app/immutable',
    sourcemap: false,
  },
  server: { host: '127.0.0.1', fs: { allow: [uiDir] } },
  test: {
    root: uiDir,
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    environment: 'jsdom',
    setupFiles: [`${uiDir}test-setup.ts`],
    restoreMocks: true,
  },
})
