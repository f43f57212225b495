#!/usr/bin/env node
// Burst of concurrent calls that all meet an expired access token, against the same burst with
// a valid token, through the built API client and a fake transport. Prints figures only.
import { createRequire } from 'node:module'
import { fileURLToPath, pathToFileURL } from 'node:url'
import path from 'node:path'

const here = path.dirname(fileURLToPath(import.meta.url))
const uiDir = path.resolve(here, '../../ui')
const outDir = path.join(uiDir, 'node_modules/.cache/bench-ui-refresh')
const CALLS = Number(process.env.BENCH_CALLS ?? 1000)
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 7)
const DESK = 'http://desk.bench'
const AUTH = 'http://auth.bench'
const WORKSPACE_ID = '0f6c2a7e-1111-4aaa-8bbb-000000000001'

async function buildCore() {
  const vite = await import(pathToFileURL(createRequire(path.join(uiDir, 'package.json')).resolve('vite')).href)
  await vite.build({
    configFile: false,
    logLevel: 'warn',
    root: uiDir,
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      lib: { entry: path.join(uiDir, 'core/api/index.ts'), formats: ['es'], fileName: () => 'core.mjs' },
      rollupOptions: { external: [/^react/] },
    },
  })
  return import(pathToFileURL(path.join(outDir, 'core.mjs')).href)
}

function installBrowserShims(pathname) {
  const data = new Map()
  globalThis.localStorage = {
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => data.set(k, String(v)),
    removeItem: (k) => data.delete(k),
    clear: () => data.clear(),
  }
  globalThis.location = { pathname, protocol: 'http:', assign() {} }
  globalThis.window = { __QUELT_CONFIG__: { authUrl: AUTH }, addEventListener() {} }
}

function jwt(claims) {
  const part = (o) => Buffer.from(JSON.stringify(o)).toString('base64url')
  return `${part({ alg: 'none' })}.${part(claims)}.sig`
}

// Answers after `latencyMs` on a timer (0 still yields to the event loop like a real socket).
function fakeService(latencyMs) {
  const counts = { refresh: 0, validate: 0, api: 0 }
  const valid = new Set()
  let generation = 0
  const later = (status, body) =>
    new Promise((resolve) => setTimeout(() => resolve(Response.json(body, { status })), latencyMs))
  const bearer = (init) => new Headers(init?.headers).get('Authorization')?.replace(/^Bearer /, '') ?? ''
  const fetch = (url, init) => {
    if (url === `${AUTH}/api/auth/refresh`) {
      counts.refresh += 1
      const access = jwt({ sub: 'u', gen: ++generation })
      valid.add(access)
      return later(200, { access_token: access, refresh_token: `r${generation}` })
    }
    if (url.startsWith(`${DESK}/api/auth/validate-user-details`)) {
      counts.validate += 1
      if (!valid.has(bearer(init))) return later(401, {})
      const token = jwt({ org_id: WORKSPACE_ID, gen: generation })
      valid.add(token)
      return later(200, { token })
    }
    counts.api += 1
    return valid.has(bearer(init)) ? later(200, { ok: true }) : later(401, { message: 'expired' })
  }
  return { fetch, counts, valid }
}

async function burst(core, { expired, latencyMs, inWorkspace }) {
  installBrowserShims(inWorkspace ? '/demo/tickets' : '/')
  const service = fakeService(latencyMs)
  core.transport.fetch = service.fetch
  const access = jwt({ sub: 'u', gen: 0 })
  core.saveTokens(access, 'r0')
  if (!expired) service.valid.add(access)
  if (inWorkspace) {
    core.saveWorkspaceRecord({ id: WORKSPACE_ID, nick_name: 'demo', name: 'Demo', server_url: DESK })
    const scoped = jwt({ org_id: WORKSPACE_ID, gen: 0 })
    core.saveWorkspaceToken(scoped)
    if (!expired) service.valid.add(scoped)
  }
  const url = `${DESK}/api/tickets?organization_id=${WORKSPACE_ID}`
  const started = performance.now()
  const latencies = await Promise.all(
    Array.from({ length: CALLS }, async () => {
      const response = await core.authorizedRequest(url)
      if (response.status !== 200) throw new Error(`call ended with ${response.status}`)
      return performance.now() - started
    }),
  )
  const total = performance.now() - started
  const mean = latencies.reduce((a, b) => a + b, 0) / latencies.length
  return { total, mean, counts: service.counts }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

async function scenario(core, name, options) {
  const valid = []
  const expired = []
  let counts
  for (let round = 0; round < ROUNDS; round++) {
    valid.push(await burst(core, { ...options, expired: false }))
    const run = await burst(core, { ...options, expired: true })
    expired.push(run)
    if (!counts || run.counts.refresh > counts.refresh) counts = run.counts
  }
  const v = median(valid.map((r) => r.total))
  const e = median(expired.map((r) => r.total))
  const vm = median(valid.map((r) => r.mean))
  const em = median(expired.map((r) => r.mean))
  console.log(`${name}:`)
  console.log(`  refresh calls per burst (worst of ${ROUNDS}): ${counts.refresh} (goal 1); membership validations: ${counts.validate}; service calls: ${counts.api} for ${CALLS} requests`)
  console.log(`  burst completion, expired vs valid token: ${(e / v).toFixed(2)}x (valid ${v.toFixed(1)} ms, expired ${e.toFixed(1)} ms)`)
  console.log(`  mean call latency, expired vs valid token: ${(em / vm).toFixed(2)}x`)
}

const core = await buildCore()
console.log(`ui-refresh: ${CALLS} concurrent calls, median of ${ROUNDS} rounds`)
await scenario(core, 'access token, instant service', { latencyMs: 0, inWorkspace: false })
await scenario(core, 'access token, 5 ms service', { latencyMs: 5, inWorkspace: false })
await scenario(core, 'workspace token, 5 ms service', { latencyMs: 5, inWorkspace: true })
