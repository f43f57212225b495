// The shape of the store-and-HTTP benchmarks (tickets, contacts): a demo service, the suite's store
// program filling the service's data directory and printing the store's own figures and query plans,
// then each route's pages through wrk against the health route of the same service in the same run.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { serviceBinary, startBenchServer, wrk } from './service.mjs';

const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const run = promisify(execFile);

// suite: the bench directory holding `program`; routes(q) gives [name, url] pairs, where
// q(path, query) is the route's first 50-item page in the demo workspace.
export async function runStoreBench({ suite, program, what, count, routes, nameWidth = 32 }) {
  const storeBin = join(dirname(serviceBinary()), '..', 'bench', suite, program);
  if (!existsSync(storeBin)) {
    console.error(`missing ${storeBin}; build the bench target ${program} next to the service`);
    process.exit(2);
  }
  const options = {
    duration: process.env.BENCH_DURATION ?? '3s',
    connections: process.env.BENCH_CONNECTIONS ?? '16',
    threads: process.env.BENCH_THREADS ?? '2',
  };
  const server = await startBenchServer();
  try {
    // Sign in before the bulk load holds the write lock.
    const admin = await signIn(server.url, { password: server.demoPassword });
    const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
    const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;

    console.log(`adding ${count} ${what} (store figures first)\n`);
    const store = await run(storeBin, [server.dataDir, String(count), server.demoPassword], { maxBuffer: 1 << 24 });
    console.log(store.stdout);

    const q = (path, query) => `${server.url}${path}?${new URLSearchParams({ organization_id: demo.id, page: '1', limit: '50', ...query })}`;
    const list = routes(q);
    for (const [name, url] of list) {
      const res = await getJson(url, '', token);
      const data = res.body?.data;
      if (res.status !== 200 || (data?.items && data.items.length === 0)) throw new Error(`${name} answered ${res.status} without items`);
    }
    const baseline = await wrk(`${server.url}/api/health`, options);
    console.log(`HTTP, ${options.connections} connections, ${options.duration} each`);
    console.log(`${'route'.padEnd(nameWidth)} ${'req/s'.padStart(10)} ${'x health'.padStart(9)} ${'p99 ms'.padStart(9)} ${'x health'.padStart(9)}`);
    const line = (name, r) =>
      console.log(`${name.padEnd(nameWidth)} ${r.rps.toFixed(0).padStart(10)} ${(r.rps / baseline.rps).toFixed(3).padStart(9)} ${r.p99.toFixed(2).padStart(9)} ${(r.p99 / baseline.p99).toFixed(1).padStart(9)}${r.non2xx ? `  (${r.non2xx} non-2xx)` : ''}`);
    line('GET /api/health (baseline)', baseline);
    for (const [name, url] of list) line(name, await wrk(url, { ...options, headers: { Authorization: `Bearer ${token}` } }));
  } finally {
    await server.stop();
  }
}
