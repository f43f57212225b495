#!/usr/bin/env node
// Ticket list and search on 100,000 tickets in one workspace, through HTTP with wrk, against the
// trivial health route of the same server in the same run; first, the store's own figures and query
// plans from tickets_bench_store, which adds the tickets to the running server's data directory.
// Usage: node bench/tickets/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_TICKETS, default 100000)
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { serviceBinary, startBenchServer, wrk } from '../lib/service.mjs';

const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const run = promisify(execFile);

const storeBin = join(dirname(serviceBinary()), '..', 'bench', 'tickets', 'tickets_bench_store');
if (!existsSync(storeBin)) {
  console.error(`missing ${storeBin}; build the bench target tickets_bench_store next to the service`);
  process.exit(2);
}
const COUNT = process.env.BENCH_TICKETS ?? '100000';
const options = {
  duration: process.env.BENCH_DURATION ?? '3s',
  connections: process.env.BENCH_CONNECTIONS ?? '16',
  threads: process.env.BENCH_THREADS ?? '2',
};

const server = await startBenchServer();
try {
  // Sign in before the bulk insert holds the write lock.
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
  const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;

  console.log(`adding ${COUNT} tickets (store figures first)\n`);
  const store = await run(storeBin, [server.dataDir, COUNT, server.demoPassword], { maxBuffer: 1 << 24 });
  console.log(store.stdout);

  const q = (path, query) => `${server.url}${path}?${new URLSearchParams({ organization_id: demo.id, page: '1', limit: '50', ...query })}`;
  const sorted = { sort_by: 'last_message_at', sort_order: 'desc' };
  const routes = [
    ['list filter_type=all', q('/api/tickets', { filter_type: 'all', ...sorted })],
    ['list filter_type=open_status', q('/api/tickets', { filter_type: 'open_status', ...sorted })],
    ['list filter_type=open (active)', q('/api/tickets', { filter_type: 'open', ...sorted })],
    ['list filter_type=my_tickets', q('/api/tickets', { filter_type: 'my_tickets', ...sorted })],
    ['list filter_type=unread', q('/api/tickets', { filter_type: 'unread', ...sorted })],
    ['search q=TKT-0420', q('/api/tickets/search', { q: 'TKT-0420', filter_type: 'all' })],
    ['search q=printer (13% match)', q('/api/tickets/search', { q: 'printer', filter_type: 'all' })],
    ['counts (14 kinds)', q('/api/tickets/counts', {})],
    ['dashboard', q('/api/dashboard', {})],
  ];
  for (const [name, url] of routes) {
    const res = await getJson(url, '', token);
    const data = res.body?.data;
    if (res.status !== 200 || (data?.items && data.items.length === 0)) throw new Error(`${name} answered ${res.status} without items`);
  }
  const baseline = await wrk(`${server.url}/api/health`, options);
  console.log(`HTTP, ${options.connections} connections, ${options.duration} each`);
  console.log(`${'route'.padEnd(32)} ${'req/s'.padStart(10)} ${'x health'.padStart(9)} ${'p99 ms'.padStart(9)} ${'x health'.padStart(9)}`);
  const line = (name, r) =>
    console.log(`${name.padEnd(32)} ${r.rps.toFixed(0).padStart(10)} ${(r.rps / baseline.rps).toFixed(3).padStart(9)} ${r.p99.toFixed(2).padStart(9)} ${(r.p99 / baseline.p99).toFixed(1).padStart(9)}${r.non2xx ? `  (${r.non2xx} non-2xx)` : ''}`);
  line('GET /api/health (baseline)', baseline);
  for (const [name, url] of routes) line(name, await wrk(url, { ...options, headers: { Authorization: `Bearer ${token}` } }));
} finally {
  await server.stop();
}
