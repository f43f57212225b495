#!/usr/bin/env node
// Service throughput on loopback: authenticated routes against the trivial health route of the same
// server in the same run (ratios, not absolute targets), and a burst of concurrent renewals.
// Usage: node bench/server/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_COMPARE_BIN: another build measured in the same rounds, e.g. the one before a change;
// BENCH_DURATION, BENCH_CONNECTIONS, BENCH_THREADS, BENCH_ROUNDS)
import { existsSync } from 'node:fs';
import { median, serviceBinary, startBenchServer, wrk } from '../lib/service.mjs';

serviceBinary();
const { APP_ID, getJson, refresh, signIn } = await import('../../tests/lib/server.mjs');

const load = {
  duration: process.env.BENCH_DURATION ?? '3s',
  connections: process.env.BENCH_CONNECTIONS ?? '32',
  threads: process.env.BENCH_THREADS ?? '2',
};
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const roundsWidth = Math.max(16, ROUNDS * 5) + 1;
const compareBin = process.env.BENCH_COMPARE_BIN;
if (compareBin && !existsSync(compareBin)) {
  console.error(`no comparison binary at ${compareBin}`);
  process.exit(2);
}

// A signed-in server and its routes, the first being its own baseline.
async function benchTarget(server, label) {
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data[0];
  const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;
  const auth = { Authorization: `Bearer ${token}` };
  const listPath = `/api/contacts?organization_id=${demo.id}&types=0&types=1&types=2&page=1&limit=50`;
  const listed = await getJson(server.url, listPath, token);
  if (listed.body?.data?.items?.length !== 50) throw new Error('the list route did not answer 50 items');
  const suffix = label ? ` [${label}]` : '';
  return {
    server, admin, body: JSON.stringify(listed.body),
    routes: [
      [`GET /api/health (baseline)${suffix}`, `${server.url}/api/health`, {}],
      [`GET /api/permissions/me${suffix}`, `${server.url}/api/permissions/me?organization_id=${demo.id}`, auth],
      [`GET /api/contacts (50 items)${suffix}`, `${server.url}${listPath}`, auth],
    ],
  };
}

const servers = [await startBenchServer()];
try {
  if (compareBin) servers.push(await startBenchServer({ bin: compareBin }));
  const targets = [await benchTarget(servers[0], compareBin ? 'this build' : '')];
  if (compareBin) targets.push(await benchTarget(servers[1], 'compared build'));

  // Rounds interleave the routes (and the builds) so that load from elsewhere on the machine hits all
  // of them alike; the ratio of each round is taken against that round's baseline of the same server,
  // and the median is reported.
  const results = targets.map((t) => t.routes.map(() => []));
  for (let round = 0; round < ROUNDS; round++) {
    for (const [ti, t] of targets.entries()) {
      for (const [ri, [, url, headers]] of t.routes.entries()) results[ti][ri].push(await wrk(url, { ...load, headers }));
    }
  }
  console.log(`wrk -t${load.threads} -c${load.connections} -d${load.duration} on loopback, ${ROUNDS} interleaved rounds (medians)`);
  console.log('route'.padEnd(48), 'req/s'.padStart(10), 'p99 ms'.padStart(9), 'ratio'.padStart(7), 'ratios by round'.padStart(roundsWidth), 'non-2xx'.padStart(8));
  for (const [ti, t] of targets.entries()) {
    const base = results[ti][0];
    for (const [ri, [name]] of t.routes.entries()) {
      const runs = results[ti][ri];
      const ratios = runs.map((r, round) => r.rps / base[round].rps);
      console.log(name.padEnd(48), median(runs.map((r) => r.rps)).toFixed(0).padStart(10),
        median(runs.map((r) => r.p99)).toFixed(2).padStart(9), median(ratios).toFixed(2).padStart(7),
        ratios.map((r) => r.toFixed(2)).join(' ').padStart(roundsWidth), String(runs.reduce((n, r) => n + r.non2xx, 0)).padStart(8));
    }
  }
  if (compareBin) {
    const same = targets[0].body.length === targets[1].body.length;
    console.log(`50-item answers of the two builds: ${targets[0].body.length} and ${targets[1].body.length} bytes` +
      (same ? '' : ' (they differ)'));
  }

  // 1000 concurrent renewals of distinct sign-ins: every one answered once, with its own new token.
  const { server, admin } = targets[0];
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
  for (const s of servers) await s.stop();
}
