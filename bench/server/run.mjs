#!/usr/bin/env node
// Service throughput on loopback: authenticated routes against the trivial health route of the same
// server in the same run (ratios, not absolute targets), and a burst of concurrent renewals.
// Usage: node bench/server/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server)
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
process.env.QUELT_SERVER_BIN ??= join(root, 'build', 'release', 'server', 'quelt-server');
if (!existsSync(process.env.QUELT_SERVER_BIN)) {
  console.error(`no service binary at ${process.env.QUELT_SERVER_BIN}; run tools/build --release or set QUELT_SERVER_BIN`);
  process.exit(2);
}
const { APP_ID, getJson, refresh, signIn } = await import('../../tests/lib/server.mjs');
const run = promisify(execFile);

const DURATION = process.env.BENCH_DURATION ?? '3s';
const CONNECTIONS = process.env.BENCH_CONNECTIONS ?? '32';
const THREADS = process.env.BENCH_THREADS ?? '2';
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);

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

// The request log goes to a file: a pipe read by this script would throttle the service.
async function startBenchServer() {
  const dataDir = mkdtempSync(join(tmpdir(), 'quelt-bench-'));
  const demoPassword = `bench-${process.pid}-${Date.now()}`;
  const log = openSync(join(dataDir, 'requests.log'), 'w');
  const proc = spawn(process.env.QUELT_SERVER_BIN,
    ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--demo', '--demo-password', demoPassword],
    { stdio: ['ignore', 'pipe', log] });
  const lines = createInterface({ input: proc.stdout });
  const url = await new Promise((resolve, reject) => {
    lines.on('line', (line) => {
      const m = line.match(/^quelt-server listening on (http:\/\/127\.0\.0\.1:\d+)$/);
      if (m) resolve(m[1]);
    });
    proc.once('exit', (code) => reject(new Error(`quelt-server exited with ${code}`)));
  });
  const exited = new Promise((resolve) => proc.once('exit', resolve));
  return {
    url,
    demoPassword,
    async stop() {
      proc.kill('SIGTERM');
      await exited;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

const server = await startBenchServer();
try {
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data[0];
  const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;
  const auth = { Authorization: `Bearer ${token}` };
  const listPath = `/api/contacts?organization_id=${demo.id}&types=0&types=1&types=2&page=1&limit=50`;
  const listed = await getJson(server.url, listPath, token);
  if (listed.body?.data?.items?.length !== 50) throw new Error('the list route did not answer 50 items');

  // Rounds interleave the routes so that load from elsewhere on the machine hits all of them alike;
  // the ratio of each round is taken against that round's baseline, and the median is reported.
  const routes = [
    ['GET /api/health (baseline)', `${server.url}/api/health`, {}],
    ['GET /api/permissions/me', `${server.url}/api/permissions/me?organization_id=${demo.id}`, auth],
    ['GET /api/contacts (50 items)', `${server.url}${listPath}`, auth],
  ];
  const results = routes.map(() => []);
  for (let round = 0; round < ROUNDS; round++) {
    for (const [i, [, url, headers]] of routes.entries()) results[i].push(await wrk(url, headers));
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log(`wrk -t${THREADS} -c${CONNECTIONS} -d${DURATION} on loopback, ${ROUNDS} interleaved rounds (medians)`);
  console.log('route'.padEnd(32), 'req/s'.padStart(10), 'p99 ms'.padStart(9), 'ratio'.padStart(7), 'ratios by round'.padStart(24), 'non-2xx'.padStart(8));
  for (const [i, [name]] of routes.entries()) {
    const ratios = results[i].map((r, round) => r.rps / results[0][round].rps);
    console.log(name.padEnd(32), median(results[i].map((r) => r.rps)).toFixed(0).padStart(10),
      median(results[i].map((r) => r.p99)).toFixed(2).padStart(9), median(ratios).toFixed(2).padStart(7),
      ratios.map((r) => r.toFixed(2)).join(' ').padStart(24), String(results[i].reduce((n, r) => n + r.non2xx, 0)).padStart(8));
  }

  // 1000 concurrent renewals of distinct sign-ins: every one answered once, with its own new token.
  const sessions = [];
  while (sessions.length < 1000) {
    sessions.push(...(await Promise.all(Array.from({ length: 100 }, () => signIn(server.url, { cookie: admin.cookie })))));
  }
  const started = performance.now();
  const answers = await Promise.all(sessions.map(async (s) => {
    const res = await refresh(server.url, s.refresh_token);
    return { status: res.status, body: await res.json() };
  }));
  const took = performance.now() - started;
  const ok = answers.filter((a) => a.status === 200);
  const distinct = new Set(ok.map((a) => a.body.refresh_token)).size;
  console.log(`refresh burst: 1000 concurrent renewals in ${took.toFixed(0)} ms (${(1000 / (took / 1000)).toFixed(0)}/s); ` +
    `renewed ${ok.length}, distinct new tokens ${distinct}, lost ${1000 - ok.length}, doubled ${ok.length - distinct}`);
} finally {
  await server.stop();
}
