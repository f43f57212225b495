#!/usr/bin/env node
// Contact list and search at 100,000 contacts in one workspace: first the store's own figures and query
// plans from contacts_bench_store (which adds the contacts to the running server's data directory), then
// the same pages through HTTP with wrk against the trivial health route of the same server in the same run.
// Usage: node bench/contacts/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_CONTACTS, default 100000)
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { serviceBinary, startBenchServer, wrk } from '../lib/service.mjs';

const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const run = promisify(execFile);

const storeBin = join(dirname(serviceBinary()), '..', 'bench', 'contacts', 'contacts_bench_store');
if (!existsSync(storeBin)) {
  console.error(`missing ${storeBin}; build the bench target contacts_bench_store next to the service`);
  process.exit(2);
}
const COUNT = process.env.BENCH_CONTACTS ?? '100000';
const options = {
  duration: process.env.BENCH_DURATION ?? '3s',
  connections: process.env.BENCH_CONNECTIONS ?? '16',
  threads: process.env.BENCH_THREADS ?? '2',
};

const server = await startBenchServer();
try {
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
  const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;

  console.log(`adding ${COUNT} contacts (store figures first)\n`);
  const store = await run(storeBin, [server.dataDir, COUNT, server.demoPassword], { maxBuffer: 1 << 24 });
  console.log(store.stdout);

  const q = (path, query) => `${server.url}${path}?${new URLSearchParams({ organization_id: demo.id, page: '1', limit: '50', ...query })}`;
  const routes = [
    ['list individuals', q('/api/contacts', { types: '0' })],
    ['list organizations', q('/api/contacts', { types: '1' })],
    ['list, page 100', q('/api/contacts', { types: '0', page: '100' })],
    ['search "Noor Haddad"', q('/api/contacts/search', { types: '0', q: 'Noor Haddad' })],
    ['search code BCUS-000428', q('/api/contacts/search', { types: '1', q: 'BCUS-000428' })],
    ['filter "Om"', q('/api/contacts/filter', { types: '0', q: 'Om' })],
  ];
  for (const [name, url] of routes) {
    const res = await getJson(url, '', token);
    if (res.status !== 200 || !(res.body?.data?.items?.length > 0)) throw new Error(`${name} answered ${res.status} without items`);
  }
  const baseline = await wrk(`${server.url}/api/health`, options);
  console.log(`HTTP, ${options.connections} connections, ${options.duration} each`);
  console.log(`${'route'.padEnd(28)} ${'req/s'.padStart(10)} ${'x health'.padStart(9)} ${'p99 ms'.padStart(9)} ${'x health'.padStart(9)}`);
  const line = (name, r) =>
    console.log(`${name.padEnd(28)} ${r.rps.toFixed(0).padStart(10)} ${(r.rps / baseline.rps).toFixed(3).padStart(9)} ${r.p99.toFixed(2).padStart(9)} ${(r.p99 / baseline.p99).toFixed(1).padStart(9)}${r.non2xx ? `  (${r.non2xx} non-2xx)` : ''}`);
  line('GET /api/health (baseline)', baseline);
  for (const [name, url] of routes) line(name, await wrk(url, { ...options, headers: { Authorization: `Bearer ${token}` } }));
} finally {
  await server.stop();
}
