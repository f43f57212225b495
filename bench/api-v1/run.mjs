#!/usr/bin/env node
// The public interface and the event bridge on loopback, as ratios against baselines of the same run:
// 1. ticket creation through /api/v1/tickets with an API token ÷ the same creation through
//    /api/tickets with a workspace token (interleaved rounds, fixed concurrency);
// 2. outbox publish throughput to JetStream: a backlog made while the broker is down, drained once it
//    is up, in events a second;
// 3. commit → broker: from sending a creation to its NEW_TICKET arriving at a subscriber, p50/p99,
//    against the creation's own answer time.
// Usage: node bench/api-v1/run.mjs  (QUELT_SERVER_BIN; BENCH_SECONDS per round, BENCH_ROUNDS,
// BENCH_CONCURRENCY, BENCH_BACKLOG)
import { median, serviceBinary, startBenchServer } from '../lib/service.mjs';

serviceBinary();
const { APP_ID, getJson, signIn } = await import('../../tests/lib/server.mjs');
const { natsClient, startNats } = await import('../../tests/lib/nats.mjs');
const { freePort } = await import('../../tests/lib/net.mjs');

const SECONDS = Number(process.env.BENCH_SECONDS ?? 3);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const CONCURRENCY = Number(process.env.BENCH_CONCURRENCY ?? 16);
const BACKLOG = Number(process.env.BENCH_BACKLOG ?? 2000);

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

async function tokens(server) {
  const admin = await signIn(server.url, { password: server.demoPassword });
  const demo = (await getJson(server.url, `/api/organization/app/${APP_ID}`, admin.access_token)).body.data.find((w) => w.nick_name === 'demo');
  const workspace = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${demo.id}`, admin.access_token)).body.token;
  const minted = await getJson(server.url, `/api/organizations/${demo.id}/api-tokens`, workspace, {
    method: 'POST',
    body: JSON.stringify({ name: 'bench', scopes: ['desk.tickets.write'] }),
    headers: { 'Content-Type': 'application/json' },
  });
  return { demo, workspace, api: minted.body.data.token };
}

// Creations a second over `seconds` with `concurrency` callers in flight.
async function createRate(url, token, seconds) {
  const end = Date.now() + seconds * 1000;
  let done = 0;
  let failed = 0;
  const body = JSON.stringify({ title: 'Bench ticket', description: 'from the benchmark', priority: 1 });
  const worker = async () => {
    while (Date.now() < end) {
      const res = await fetch(url, { method: 'POST', body, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' } });
      await res.arrayBuffer();
      if (res.status === 201) done++;
      else failed++;
    }
  };
  const started = Date.now();
  await Promise.all(Array.from({ length: CONCURRENCY }, worker));
  if (failed) throw new Error(`${failed} creations failed`);
  return done / ((Date.now() - started) / 1000);
}

async function outboxStatus(server, t) {
  return (await getJson(server.url, `/api/organizations/${t.demo.id}/integration-status`, t.workspace)).body.data.outbox;
}

// 1. creation through either route, no broker.
{
  const server = await startBenchServer({ flags: ['--api-rate-limit', '100000000'] });
  try {
    const t = await tokens(server);
    const v1 = [];
    const internal = [];
    for (let round = 0; round < ROUNDS; round++) {
      internal.push(await createRate(`${server.url}/api/tickets?organization_id=${t.demo.id}`, t.workspace, SECONDS));
      v1.push(await createRate(`${server.url}/api/v1/tickets`, t.api, SECONDS));
    }
    const ratios = v1.map((v, i) => v / internal[i]);
    console.log(`ticket creation, ${CONCURRENCY} in flight, ${ROUNDS} rounds of ${SECONDS} s`);
    console.log(`  /api/tickets (workspace token, baseline)  ${median(internal).toFixed(0)} /s`);
    console.log(`  /api/v1/tickets (API token)               ${median(v1).toFixed(0)} /s   ratio ${median(ratios).toFixed(2)}`);
  } finally {
    await server.stop();
  }
}

// 2 and 3. the bridge.
{
  const port = await freePort();
  const server = await startBenchServer({ flags: ['--nats-url', `nats://127.0.0.1:${port}`] });
  let broker;
  let nc;
  try {
    const t = await tokens(server);
    const body = JSON.stringify({ title: 'Backlog', priority: 1 });
    const create = () => fetch(`${server.url}/api/tickets?organization_id=${t.demo.id}`, { method: 'POST', body, headers: { Authorization: `Bearer ${t.workspace}`, 'Content-Type': 'application/json' } }).then((r) => r.arrayBuffer());
    for (let i = 0; i < BACKLOG; i += CONCURRENCY) await Promise.all(Array.from({ length: Math.min(CONCURRENCY, BACKLOG - i) }, create));
    const backlog = (await outboxStatus(server, t)).pending;
    broker = await startNats({ port });
    let first = null;
    let last = null;
    for (;;) {
      const o = await outboxStatus(server, t);
      const now = performance.now();
      if (o.published > 0 && first === null) first = { at: now, published: o.published };
      if (o.pending === 0) {
        last = { at: now, published: o.published };
        break;
      }
      await new Promise((r) => setTimeout(r, 10));
    }
    const rate = (last.published - first.published) / ((last.at - first.at) / 1000);
    console.log(`\noutbox → JetStream: a backlog of ${backlog} events drained at ${rate.toFixed(0)} events/s`);

    nc = await natsClient(broker.url);
    const arrivals = new Map();
    const sub = nc.subscribe(`quelt.desk.${t.demo.id}.new_ticket`);
    (async () => {
      for await (const m of sub) arrivals.set(m.json().data.ticket?.id ?? m.json().data.id, performance.now());
    })();
    const answer = [];
    const toBroker = [];
    for (let i = 0; i < 300; i++) {
      const sent = performance.now();
      const res = await fetch(`${server.url}/api/tickets?organization_id=${t.demo.id}`, { method: 'POST', body, headers: { Authorization: `Bearer ${t.workspace}`, 'Content-Type': 'application/json' } });
      const id = (await res.json()).data.id;
      answer.push(performance.now() - sent);
      const at = await new Promise((resolve) => {
        const look = () => (arrivals.has(id) ? resolve(arrivals.get(id)) : setTimeout(look, 1));
        look();
      });
      toBroker.push(at - sent);
    }
    console.log('commit → broker, 300 creations one at a time (ms)');
    console.log(`  creation answered (baseline)  p50 ${percentile(answer, 0.5).toFixed(2)}  p99 ${percentile(answer, 0.99).toFixed(2)}`);
    console.log(`  NEW_TICKET at the subscriber  p50 ${percentile(toBroker, 0.5).toFixed(2)}  p99 ${percentile(toBroker, 0.99).toFixed(2)}   p99 ratio ${(percentile(toBroker, 0.99) / percentile(answer, 0.99)).toFixed(2)}`);
  } finally {
    await nc?.close();
    await server.stop();
    await broker?.stop();
  }
}
