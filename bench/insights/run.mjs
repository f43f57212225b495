#!/usr/bin/env node
// Insights at 100,000 tickets over a year in one workspace (tickets_bench_store adds them to the
// running server's data directory):
// 1. each insights route's server time (the request log's own figure, median of 15, of 5 for a year) for 30 and 365
//    days, against one ticket by id in the same run;
// 2. the dashboard's requests/s over HTTP (wrk) against the health route's;
// 3. exporting a 10,000-ticket report view to a workbook in Chromium: time from the click to the
//    download and the longest main-thread task meanwhile.
// Usage: node bench/insights/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_TICKETS, default 100000; BENCH_EXPORT=0 leaves the browser part out)
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { median, serviceBinary, startBenchServer, wrk } from '../lib/service.mjs';

const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const run = promisify(execFile);

const storeBin = join(dirname(serviceBinary()), '..', 'bench', 'tickets', 'tickets_bench_store');
if (!existsSync(storeBin)) {
  console.error(`missing ${storeBin}; build the bench target tickets_bench_store next to the service`);
  process.exit(2);
}
const COUNT = process.env.BENCH_TICKETS ?? '100000';
const GOAL_MS = 50;
const day = (msAgo) => new Date(Date.now() - msAgo).toISOString().slice(0, 10);
const DAY_MS = 86400_000;

// The interface is served first so the service can allow its origin; it learns the service's address after.
let serviceUrl = '';
const ui = process.env.BENCH_EXPORT === '0' ? null : await (await import('../../tests/lib/browser.mjs')).serveUi({ config: () => ({ authUrl: serviceUrl, appId: APP_ID }) });
const server = await startBenchServer({ flags: ui ? ['--web-origin', ui.url] : [] });
serviceUrl = server.url;
const log = join(server.dataDir, 'requests.log');

// The server's own time for each of `times` calls of one path, read back from its request log.
async function serverMs(path, query, token, times = 15) {
  const before = readFileSync(log, 'utf8').length;
  const url = `${server.url}${path}?${new URLSearchParams(query)}`;
  for (let i = 0; i < times; i++) {
    const res = await getJson(url, '', token);
    if (res.status !== 200) throw new Error(`${path} ${JSON.stringify(query)} answered ${res.status}: ${JSON.stringify(res.body)}`);
  }
  const lines = readFileSync(log, 'utf8').slice(before).split('\n');
  const ms = lines.filter((l) => l.startsWith(`GET ${path} 200 `)).map((l) => Number(l.split(' ')[3].replace('ms', '')));
  if (ms.length !== times) throw new Error(`found ${ms.length} of ${times} log lines for ${path}`);
  return median(ms);
}

try {
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
  const token = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;
  const org = { organization_id: demo.id };
  const staff = (await getJson(server.url, `/api/organizations/${demo.id}/agent?limit=50`, token)).body.data.items;
  const post = (path, body, method = 'POST') =>
    getJson(server.url, path, token, { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const team = (await post(`/api/organizations/${demo.id}/agent-teams`, { name: 'Bench team' })).body.data;
  await post(`/api/organizations/${demo.id}/agent-teams/${team.id}/members`, { agent_ids: staff.slice(0, 2).map((a) => a.id) }, 'PUT');

  console.log(`adding ${COUNT} tickets over a year`);
  const store = await run(storeBin, [server.dataDir, COUNT, server.demoPassword], { maxBuffer: 1 << 24 });
  console.log(store.stdout.split('\n')[0]);

  const anyTicket = (await getJson(`${server.url}/api/tickets?${new URLSearchParams({ ...org, page: '1', limit: '1', filter_type: 'all' })}`, '', token)).body.data.items[0];
  const baseline = await serverMs(`/api/tickets/${anyTicket.id}`, org, token, 31);

  const window = (days) => ({ from: day((days - 1) * DAY_MS), to: day(0) });
  const periods = { '30 days': { range: '30d' }, '365 days': { range: '30d', ...window(365) } };
  const routes = [
    ['tickets (range)', '/api/insights/tickets', { '30 days': { range: '30d' }, '365 days': null }],
    ['tickets (window)', '/api/insights/tickets/range', { '30 days': window(30), '365 days': window(365) }],
    ['tickets (one day)', '/api/insights/tickets/day', { '30 days': { date: day(0) }, '365 days': null }],
    ['agents', '/api/insights/agents', periods],
    ['agents of a team', '/api/insights/agents', { '30 days': { range: '30d', team_id: team.id }, '365 days': { ...periods['365 days'], team_id: team.id } }],
    ['participants', '/api/insights/participants', periods],
    ['participant report page', '/api/insights/participants', { '30 days': { range: '30d', page: '1' }, '365 days': { ...periods['365 days'], page: '1' } }],
    ['sla', '/api/insights/sla', periods],
    ['duty totals', `/api/organizations/${demo.id}/duty`, periods],
    ['dashboard', '/api/dashboard', { '30 days': {}, '365 days': null }],
  ];
  console.log(`\nserver time, median of 15 calls (5 for 365 days; baseline: one ticket by id ${baseline.toFixed(2)} ms); goal ≤ ${GOAL_MS} ms`);
  console.log(`${'route'.padEnd(26)} ${'30 days'.padStart(9)} ${'x base'.padStart(7)} ${'365 days'.padStart(9)} ${'x base'.padStart(7)}`);
  const misses = [];
  for (const [name, path, byPeriod] of routes) {
    const cells = [];
    for (const p of ['30 days', '365 days']) {
      if (!byPeriod[p]) {
        cells.push('—'.padStart(9), ''.padStart(7));
        continue;
      }
      // A year's calls are the slow ones: fewer of them keep the run short.
      const ms = await serverMs(path, { ...org, ...byPeriod[p] }, token, p === '30 days' ? 15 : 5);
      if (ms > GOAL_MS) misses.push(`${name} ${p}: ${ms} ms`);
      cells.push(ms.toFixed(1).padStart(9), (ms / baseline).toFixed(0).padStart(7));
    }
    console.log(`${name.padEnd(26)} ${cells.join(' ')}`);
  }

  const options = { duration: process.env.BENCH_DURATION ?? '3s', connections: '16', threads: '2' };
  const health = await wrk(`${server.url}/api/health`, options);
  const dashboard = await wrk(`${server.url}/api/dashboard?${new URLSearchParams(org)}`, { ...options, headers: { Authorization: `Bearer ${token}` } });
  const ratio = dashboard.rps / health.rps;
  console.log(`\nHTTP, ${options.connections} connections, ${options.duration}`);
  console.log(`GET /api/health     ${health.rps.toFixed(0).padStart(8)} req/s  p99 ${health.p99.toFixed(2)} ms`);
  console.log(`GET /api/dashboard  ${dashboard.rps.toFixed(0).padStart(8)} req/s  p99 ${dashboard.p99.toFixed(2)} ms  = ${ratio.toFixed(2)} x health (goal ≥ 0.3)${dashboard.non2xx ? `  ${dashboard.non2xx} non-2xx` : ''}`);
  if (ratio < 0.3) misses.push(`dashboard ${ratio.toFixed(2)} x health`);

  if (ui) {
    const { exportFigures } = await import('./export.mjs');
    const figures = await exportFigures({ ui, server, windowDays: Number(process.env.BENCH_EXPORT_DAYS ?? 37) });
    console.log(`\nexport in Chromium: ${figures.rows} tickets in the view; click → download ${figures.ms.toFixed(0)} ms (goal ≤ 2000), longest main-thread task ${figures.longest.toFixed(0)} ms (goal ≤ 100), ${figures.longTasks} tasks over 50 ms`);
    if (figures.ms > 2000) misses.push(`export ${figures.ms.toFixed(0)} ms`);
    if (figures.longest > 100) misses.push(`export long task ${figures.longest.toFixed(0)} ms`);
  }
  console.log(misses.length ? `\nmissed: ${misses.join('; ')}` : '\nevery goal met');
} catch (error) {
  // The service's own last words, when it is the one that stopped.
  console.error(readFileSync(log, 'utf8').split('\n').slice(-15).join('\n'));
  throw error;
} finally {
  await server.stop();
  await ui?.stop();
}
