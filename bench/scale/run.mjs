#!/usr/bin/env node
// Scale figures, each a ratio against a baseline measured in the same run:
// - the ticket list and ticket creation on PostgreSQL ÷ on SQLite, one instance each, 100,000 tickets;
// - the list through HAProxy to two instances on one PostgreSQL ÷ the same proxy to one of them;
// - hub write → socket p99 with writer and reader on different instances ÷ on the same instance.
// (The 1,000-socket hub figure on one instance is bench/hub, on either store: QUELT_TEST_STORE.)
// Usage: node bench/scale/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server;
// BENCH_TICKETS, default 100000; QUELT_PG_URL for an existing cluster, else a scratch one)
import { serviceBinary, wrk } from '../lib/service.mjs';

process.env.QUELT_SERVER_BIN = serviceBinary();
const { signIn, startServer } = await import('../../tests/lib/server.mjs');
const { startPostgres } = await import('../../tests/lib/postgres.mjs');
const { startProxy } = await import('../../tests/lib/instances.mjs');
const { clientFor, workspaceIds } = await import('../../tests/lib/tickets.mjs');
const { hubUrl, openHub } = await import('../../tests/lib/hub.mjs');
const { waitFor } = await import('../../tests/lib/wait.mjs');

const COUNT = Number(process.env.BENCH_TICKETS ?? 100000);
const WRITES = Number(process.env.BENCH_WRITES ?? 100);
const options = { duration: process.env.BENCH_DURATION ?? '3s', connections: process.env.BENCH_CONNECTIONS ?? '16', threads: '2' };
const password = `bench-${process.pid}`;
const env = { QUELT_SERVER_DEMO_PASSWORD: password };

const p99 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(0.99 * xs.length))];
const ratio = (a, b) => (a / b).toFixed(2);

// The same statement on both stores: numbered tickets copied from the demo's newest, past its numbers.
const bulkSql = (ws) => `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${COUNT}),
base AS (SELECT max(number) AS top FROM tickets WHERE workspace_id = '${ws}')
INSERT INTO tickets (id, workspace_id, number, ticket_number, title, description, priority, status_id, system_status,
  assigned_agent_id, contact_id, customer_id, created_by, sla_policy_id, response_due_at, resolution_due_at,
  responded_at, resolved_at, created_at, updated_at, last_message_at, last_message_preview, activity_at, message_count)
SELECT 'b0000000-0000-4000-8000-' || (100000000000 + base.top + n.i), t.workspace_id, base.top + n.i,
  'TKT-' || (base.top + n.i), 'Printer issue #' || n.i, '', n.i % 4, t.status_id, t.system_status,
  t.assigned_agent_id, t.contact_id, t.customer_id, t.created_by, t.sla_policy_id, t.response_due_at,
  t.resolution_due_at, t.responded_at, t.resolved_at, t.created_at - n.i, t.updated_at - n.i, NULL, NULL,
  t.activity_at - n.i, 0
FROM n, base, (SELECT * FROM tickets WHERE workspace_id = '${ws}' ORDER BY number DESC LIMIT 1) t;
UPDATE ticket_counters SET last_number = (SELECT max(number) FROM tickets WHERE workspace_id = '${ws}')
WHERE workspace_id = '${ws}';`;

async function session(url) {
  const { access_token: token } = await signIn(url, { password });
  const ws = (await workspaceIds(url, token)).demo;
  return { token, ws, client: clientFor(url, token, ws) };
}

const listUrl = (url, ws) => `${url}/api/tickets?${new URLSearchParams({ organization_id: ws, page: '1', limit: '50', filter_type: 'all' })}`;

// Requests/s of the list and of one creation at a time (a creation is one commit: wrk would make
// thousands of tickets and measure a growing table).
async function figures(server) {
  const { token, ws, client } = await session(server.url);
  const seeded = Date.now();
  await server.sql(bulkSql(ws));
  const seedMs = Date.now() - seeded;
  const list = await wrk(listUrl(server.url, ws), { ...options, headers: { Authorization: `Bearer ${token}` } });
  const started = performance.now();
  for (let i = 0; i < 200; i++) await client.ok('POST', '/api/tickets', { body: { title: `Bench ${i}`, priority: 1 } });
  const createRps = 200 / ((performance.now() - started) / 1000);
  return { list, createRps, seedMs, token, ws };
}

async function writeToSocket(writer, reader, ws, token) {
  const hub = await openHub(hubUrl(reader.url, { token, workspaceId: ws }));
  const delays = [];
  try {
    const client = clientFor(writer.url, token, ws);
    for (let i = 0; i < WRITES; i++) {
      const t0 = performance.now();
      const t = await client.ok('POST', '/api/tickets', { body: { title: `Hub ${i}`, priority: 1 } });
      await waitFor(() => hub.events().some((f) => f.type === 'NEW_TICKET' && f.data.id === t.id), { interval: 1, timeout: 10000, what: 'the event' });
      delays.push(performance.now() - t0);
    }
  } finally {
    hub.ws.terminate();
  }
  return p99(delays);
}

const cluster = await startPostgres();
const stops = [() => cluster.stop()];
try {
  console.log(`${COUNT} tickets in the demo workspace; wrk ${options.connections} connections, ${options.duration}\n`);
  const lite = await startServer({ env, name: 'sqlite instance' });
  stops.push(() => lite.stop());
  const onLite = await figures(lite);
  await lite.stop();
  stops.pop();

  const db = await cluster.freshDatabase();
  stops.push(() => db.drop());
  const a = await startServer({ database: db.url, env, name: 'instance a' });
  stops.push(() => a.stop());
  a.sql = (text) => cluster.sql(text, db.name);
  const onPg = await figures(a);
  console.log(`${'figure'.padEnd(48)} ${'PostgreSQL'.padStart(11)} ${'SQLite'.padStart(9)} ${'ratio'.padStart(7)}`);
  console.log(`${'list, 50 of all, req/s'.padEnd(48)} ${onPg.list.rps.toFixed(0).padStart(11)} ${onLite.list.rps.toFixed(0).padStart(9)} ${ratio(onPg.list.rps, onLite.list.rps).padStart(7)}`);
  console.log(`${'creation, one at a time, req/s'.padEnd(48)} ${onPg.createRps.toFixed(0).padStart(11)} ${onLite.createRps.toFixed(0).padStart(9)} ${ratio(onPg.createRps, onLite.createRps).padStart(7)}`);
  console.log(`${'bulk insert of the tickets, ms'.padEnd(48)} ${String(onPg.seedMs).padStart(11)} ${String(onLite.seedMs).padStart(9)}\n`);

  const b = await startServer({ database: db.url, env, name: 'instance b' });
  stops.push(() => b.stop());
  const one = await startProxy([a.url, a.url]);
  stops.push(() => one.stop());
  const headers = { Authorization: `Bearer ${onPg.token}` };
  const single = await wrk(listUrl(one.url, onPg.ws), { ...options, headers });
  await one.stop();
  stops.pop();
  const two = await startProxy([a.url, b.url]);
  stops.push(() => two.stop());
  const both = await wrk(listUrl(two.url, onPg.ws), { ...options, headers });
  console.log(`list through HAProxy: two instances ${both.rps.toFixed(0)} req/s ÷ one ${single.rps.toFixed(0)} = ${ratio(both.rps, single.rps)} (goal 1.6 with 4 or more cores; this machine's cores are shared by the proxy, wrk and both instances)`);

  const same = await writeToSocket(a, a, onPg.ws, onPg.token);
  const across = await writeToSocket(b, a, onPg.ws, onPg.token);
  console.log(`hub write → socket p99 over ${WRITES} writes: across instances ${across.toFixed(1)} ms ÷ same instance ${same.toFixed(1)} ms = ${ratio(across, same)}`);
} finally {
  for (const stop of stops.reverse()) await stop().catch(() => {});
}
