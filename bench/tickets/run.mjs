#!/usr/bin/env node
// Ticket list and search on 100,000 tickets in one workspace, through HTTP with wrk, against the
// trivial health route of the same server in the same run; before that, the store's own figures and
// query plans from tickets_bench_store.
// Usage: node bench/tickets/run.mjs   (QUELT_BUILD_DIR, default build/release; BENCH_TICKETS, default 100000)
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.QUELT_BUILD_DIR ?? join(root, 'build', 'release');
const serverBin = process.env.QUELT_SERVER_BIN ?? join(buildDir, 'server', 'quelt-server');
const storeBin = join(buildDir, 'bench', 'tickets', 'tickets_bench_store');
for (const bin of [serverBin, storeBin]) {
  if (!existsSync(bin)) {
    console.error(`missing ${bin}; run tools/build --release or set QUELT_BUILD_DIR`);
    process.exit(2);
  }
}
const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const run = promisify(execFile);

const COUNT = process.env.BENCH_TICKETS ?? '100000';
const DURATION = process.env.BENCH_DURATION ?? '3s';
const CONNECTIONS = process.env.BENCH_CONNECTIONS ?? '16';
const THREADS = process.env.BENCH_THREADS ?? '2';

function toMs(value, unit) {
  return Number(value) * { us: 0.001, ms: 1, s: 1000 }[unit];
}

async function wrk(url, headers = {}) {
  const args = ['-t', THREADS, '-c', CONNECTIONS, '-d', DURATION, '--latency'];
  for (const [k, v] of Object.entries(headers)) args.push('-H', `${k}: ${v}`);
  const { stdout } = await run('wrk', [...args, url]);
  const rps = Number(stdout.match(/Requests\/sec:\s+([\d.]+)/)[1]);
  const p99 = stdout.match(/^\s+99%\s+([\d.]+)(us|ms|s)$/m);
  const non2xx = Number(stdout.match(/Non-2xx or 3xx responses:\s+(\d+)/)?.[1] ?? 0);
  return { rps, p99: toMs(p99[1], p99[2]), non2xx };
}

async function startServer(dataDir, password) {
  const log = openSync(join(dataDir, 'requests.log'), 'w');
  const proc = spawn(serverBin, ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--demo', '--demo-password', password], {
    stdio: ['ignore', 'pipe', log],
  });
  const lines = createInterface({ input: proc.stdout });
  const url = await new Promise((resolve, reject) => {
    lines.on('line', (line) => {
      const m = line.match(/^quelt-server listening on (http:\/\/127\.0\.0\.1:\d+)$/);
      if (m) resolve(m[1]);
    });
    proc.once('exit', (code) => reject(new Error(`quelt-server exited with ${code}`)));
  });
  const exited = new Promise((resolve) => proc.once('exit', resolve));
  return { url, stop: async () => (proc.kill('SIGTERM'), exited) };
}

const dataDir = mkdtempSync(join(tmpdir(), 'quelt-bench-tickets-'));
const password = `bench-${process.pid}-${Date.now()}`;
try {
  console.log(`seeding ${COUNT} tickets (store figures first)\n`);
  const store = await run(storeBin, [dataDir, COUNT, password], { maxBuffer: 1 << 24 });
  console.log(store.stdout);

  const server = await startServer(dataDir, password);
  try {
    const admin = await signIn(server.url, { password });
    const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
    const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;
    const auth = { Authorization: `Bearer ${token}` };
    const q = (path, query) => `${server.url}${path}?${new URLSearchParams({ organization_id: demo.id, page: '1', limit: '50', ...query })}`;
    const routes = [
      ['list filter_type=all', q('/api/tickets', { filter_type: 'all', sort_by: 'last_message_at', sort_order: 'desc' })],
      ['list filter_type=open_status', q('/api/tickets', { filter_type: 'open_status', sort_by: 'last_message_at', sort_order: 'desc' })],
      ['list filter_type=my_tickets', q('/api/tickets', { filter_type: 'my_tickets', sort_by: 'last_message_at', sort_order: 'desc' })],
      ['list filter_type=unread', q('/api/tickets', { filter_type: 'unread', sort_by: 'last_message_at', sort_order: 'desc' })],
      ['search q=printer', q('/api/tickets/search', { q: 'printer', filter_type: 'all' })],
      ['search q=TKT-0420', q('/api/tickets/search', { q: 'TKT-0420', filter_type: 'all' })],
    ];
    for (const [name, url] of routes) {
      const res = await getJson(url, '', token);
      if (res.status !== 200) throw new Error(`${name} answered ${res.status}`);
    }
    const baseline = await wrk(`${server.url}/api/health`);
    console.log(`HTTP, ${CONNECTIONS} connections, ${DURATION} each`);
    console.log(`${'route'.padEnd(32)} ${'req/s'.padStart(10)} ${'x health'.padStart(9)} ${'p99 ms'.padStart(9)} ${'x health'.padStart(9)}`);
    const line = (name, r) =>
      console.log(`${name.padEnd(32)} ${r.rps.toFixed(0).padStart(10)} ${(r.rps / baseline.rps).toFixed(3).padStart(9)} ${r.p99.toFixed(2).padStart(9)} ${(r.p99 / baseline.p99).toFixed(1).padStart(9)}${r.non2xx ? `  (${r.non2xx} non-2xx)` : ''}`);
    line('GET /api/health (baseline)', baseline);
    for (const [name, url] of routes) line(name, await wrk(url, auth));
  } finally {
    await server.stop();
  }
} finally {
  rmSync(dataDir, { recursive: true, force: true });
}
