#!/usr/bin/env node
// Customer channel: signed webhook deliveries accepted and stored per second against the health
// route's rate in the same run (same client, same concurrency), and the time from a delivery to its
// NEW_MESSAGE on the ticket hub (p50/p99) against a REST ticket write to its NEW_TICKET.
// Usage: node bench/channel/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server)
import { randomBytes } from 'node:crypto';
import { serviceBinary } from '../lib/service.mjs';

process.env.QUELT_SERVER_BIN = serviceBinary();
const { startServer } = await import('../../tests/lib/server.mjs');
const { workspaceClient } = await import('../../tests/lib/tickets.mjs');
const { hubUrl, openHub } = await import('../../tests/lib/hub.mjs');
const { startFakeGraph } = await import('../../tests/lib/fake-graph.mjs');
const { channelConfig, deliver, messageDelivery } = await import('../../tests/lib/whatsapp.mjs');

const REQUESTS = Number(process.env.BENCH_REQUESTS ?? 2000);
const CONCURRENCY = Number(process.env.BENCH_CONCURRENCY ?? 8);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 100);
const SECRET = randomBytes(16).toString('hex');

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];
const ms = (v) => `${v.toFixed(2)} ms`;

async function rate(n, call) {
  let next = 0;
  const started = performance.now();
  await Promise.all(
    Array.from({ length: CONCURRENCY }, async () => {
      while (next < n) {
        const i = next++;
        const status = await call(i);
        if (status !== 200) throw new Error(`request ${i} answered ${status}`);
      }
    }),
  );
  return n / ((performance.now() - started) / 1000);
}

function nextFrame(hub, match) {
  return new Promise((resolve) => {
    const onMessage = (data) => {
      const frame = JSON.parse(data.toString());
      if (match(frame)) {
        hub.ws.off('message', onMessage);
        resolve(performance.now());
      }
    };
    hub.ws.on('message', onMessage);
  });
}

const graph = await startFakeGraph();
const config = channelConfig({ graphUrl: graph.url, secret: SECRET });
const server = await startServer({ flags: config.flags, env: config.env });
try {
  const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  // Warm both paths, then alternate so neither gets the quieter machine.
  await rate(200, async () => (await fetch(`${server.url}/api/health`)).status);
  await rate(200, async (i) => (await deliver(server.url, SECRET, messageDelivery({ from: `4470${1000000 + (i % 50)}` }))).status);
  const health = [];
  const deliveries = [];
  for (let r = 0; r < 2; r++) {
    health.push(await rate(REQUESTS, async () => (await fetch(`${server.url}/api/health`)).status));
    deliveries.push(await rate(REQUESTS, async (i) => (await deliver(server.url, SECRET, messageDelivery({ from: `4471${1000000 + (i % 200)}` }))).status));
  }
  const healthRate = Math.max(...health);
  const deliveryRate = Math.max(...deliveries);
  console.log(`health route:        ${healthRate.toFixed(0)} req/s (${CONCURRENCY} concurrent, ${REQUESTS} requests)`);
  console.log(`signed deliveries:   ${deliveryRate.toFixed(0)} req/s, each stored before its 200`);
  console.log(`ratio:               ${(deliveryRate / healthRate).toFixed(2)} of the health route`);

  // The bot works the stored queue behind the answers; latency is measured once it has caught up.
  const drainStart = performance.now();
  const { waitFor } = await import('../../tests/lib/wait.mjs');
  await waitFor(
    async () => {
      const res = await fetch(`${server.url}/api/admin/whatsapp/webhook/events?limit=1`, { headers: { Authorization: `Bearer ${admin.token}` } });
      return (await res.json()).data[0]?.processed_at;
    },
    { timeout: 600000, interval: 200, what: 'the queue to drain' },
  );
  const queued = 200 + 2 * REQUESTS;
  console.log(`queue worked off:    ${queued} deliveries, last one processed ${((performance.now() - drainStart) / 1000).toFixed(1)} s after the last answer`);

  const hub = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId }));
  const viaChannel = [];
  const viaRest = [];
  for (let i = 0; i < ROUNDS; i++) {
    const text = `bench ${i} ${randomBytes(4).toString('hex')}`;
    const arrived = nextFrame(hub, (f) => f.type === 'NEW_MESSAGE' && f.data.content === text);
    const started = performance.now();
    await deliver(server.url, SECRET, messageDelivery({ from: '447200000001', text }));
    viaChannel.push((await arrived) - started);

    const title = `Bench ${i} ${randomBytes(4).toString('hex')}`;
    const created = nextFrame(hub, (f) => f.type === 'NEW_TICKET' && f.data.title === title);
    const begun = performance.now();
    await admin.ok('POST', '/api/tickets', { body: { title, priority: 1 } });
    viaRest.push((await created) - begun);
  }
  hub.ws.close();
  const p99 = quantile(viaChannel, 0.99);
  const restP99 = quantile(viaRest, 0.99);
  console.log(`delivery → hub:      p50 ${ms(quantile(viaChannel, 0.5))}, p99 ${ms(p99)} (${ROUNDS} deliveries)`);
  console.log(`ticket write → hub:  p50 ${ms(quantile(viaRest, 0.5))}, p99 ${ms(restP99)} (baseline)`);
  console.log(`ratio:               ${(p99 / restP99).toFixed(2)} × the REST write's p99`);
} finally {
  await server.stop();
  await graph.stop();
}
