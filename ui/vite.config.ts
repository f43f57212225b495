import { defineConfig, type Plugin } from 'vitest/config'
import react from '@vitejs/plugin-react'
import { readFileSync, writeFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'

const uiDir = fileURLToPath(new URL('.', import.meta.url))

// The root CMakeLists.txt's project version is the program's only version; the interface gets the
// same text for when no host can tell it.
function projectVersion(): string {
  const cmake = readFileSync(`${uiDir}../CMakeLists.txt`, 'utf8')
  const found = /^project\(\s*quelt_desk\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)/m.exec(cmake)
  if (!found?.[1]) throw new Error('CMakeLists.txt: no "project(quelt_desk VERSION x.y.z" line')
  return found[1]
}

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

// With QUELT_BUNDLE_REPORT=<file> a build also writes each chunk's files and modules (rendered
// sizes) there, for bench/startup's bundle report. The program's own build writes nothing extra.
function bundleReport(): Plugin {
  const target = process.env['QUELT_BUNDLE_REPORT']
  return {
    name: 'quelt-bundle-report',
    apply: 'build',
    generateBundle(_options, bundle) {
      if (!target) return
      const chunks = Object.values(bundle).flatMap((chunk) =>
        chunk.type === 'chunk'
          ? [
              {
                file: chunk.fileName,
                entry: chunk.isEntry,
                modules: Object.fromEntries(Object.entries(chunk.modules).map(([id, m]) => [id, m.renderedLength])),
              },
            ]
          : [],
      )
      writeFileSync(target, JSON.stringify({ chunks }))
    },
  }
}

export default defineConfig(({ command }) => ({
  root: `${uiDir}static`,
  publicDir: `${uiDir}static/public`,
  base: '/',
  plugins: [react(), buildStamp(), bundleReport()],
  // The router's package points every import at its development build; what ships is the production one.
  resolve:
    command === 'build' ? { alias: [{ find: /^react-router$/, replacement: `${uiDir}node_modules/react-router/dist/production/index.mjs` }] } : {},
  define: { __QUELT_VERSION__: JSON.stringify(projectVersion()) },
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
    // Shared machines run many suites at once; a slow start is not a failure.
    testTimeout: 20_000,
  },
}))
