#!/usr/bin/env node
// Ticket hub: delivery latency from a REST ticket write to the sockets (p50/p99, first and last of
// the sockets to receive) with 1, 100 and 1000 sockets open, against the REST write's own answer
// time in the same run; and service memory per idle socket against an idle keep-alive HTTP connection.
// Usage: node bench/hub/run.mjs   (QUELT_SERVER_BIN, default build/release/server/quelt-server)
import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { serviceBinary } from '../lib/service.mjs';

// The test harness below reads the binary from the environment.
process.env.QUELT_SERVER_BIN = serviceBinary();
const { startServer } = await import('../../tests/lib/server.mjs');
const { workspaceClient } = await import('../../tests/lib/tickets.mjs');
const { hubUrl, openHub } = await import('../../tests/lib/hub.mjs');
const { waitFor } = await import('../../tests/lib/wait.mjs');

const WRITES = Number(process.env.BENCH_WRITES ?? 200);
const SOCKETS = [1, 100, 1000];

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (v) => `${v.toFixed(2)} ms`;
const rssKiB = (pid) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);

async function openSockets(server, admin, n) {
  const out = [];
  for (let i = 0; i < n; i += 50) {
    const batch = Math.min(50, n - i);
    out.push(...(await Promise.all(Array.from({ length: batch }, () => openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId }))))));
  }
  return out;
}

// One write at a time; for each: its REST answer time, and when the first and the last socket had it.
async function measure(admin, sockets) {
  const rest = [];
  const first = [];
  const last = [];
  for (let i = 0; i < WRITES; i++) {
    const pending = sockets.map((s) => new Promise((resolve) => s.ws.once('message', () => resolve(performance.now()))));
    const started = performance.now();
    await admin.ok('POST', '/api/tickets', { body: { title: `Bench ${i}`, priority: 1 } });
    rest.push(performance.now() - started);
    const arrivals = await Promise.all(pending);
    first.push(Math.min(...arrivals) - started);
    last.push(Math.max(...arrivals) - started);
  }
  return { rest, first, last };
}

// Idle keep-alive HTTP connections, each having answered one request: the baseline per connection.
async function openKeepAlive(url, n) {
  const { hostname, port } = new URL(url);
  const out = [];
  for (let i = 0; i < n; i++) {
    out.push(
      await new Promise((resolve, reject) => {
        const s = connect(Number(port), hostname, () => s.write(`GET /api/health HTTP/1.1\r\nHost: ${hostname}\r\n\r\n`));
        s.once('data', () => resolve(s));
        s.once('error', reject);
      }),
    );
  }
  return out;
}

const server = await startServer();
try {
  const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  // Memory first, on a fresh process: freed memory from earlier rounds would hide the growth.
  const IDLE = 1000;
  const settle = async () => {
    // Let the service finish its side of the opening before reading its memory.
    await admin.ok('GET', '/api/tickets/next-number');
    return rssKiB(server.proc.pid);
  };
  const before = await settle();
  const plain = await openKeepAlive(server.url, IDLE);
  const withPlain = await settle();
  const sockets = await openSockets(server, admin, IDLE);
  const withSockets = await settle();
  const perPlain = ((withPlain - before) * 1024) / IDLE;
  const perSocket = ((withSockets - withPlain) * 1024) / IDLE;
  console.log(`memory per idle connection (RSS delta over ${IDLE}): socket ${(perSocket / 1024).toFixed(1)} KiB, keep-alive HTTP baseline ${(perPlain / 1024).toFixed(1)} KiB, ratio ${(perSocket / Math.max(1, perPlain)).toFixed(2)}`);
  for (const s of sockets) s.ws.terminate();
  for (const p of plain) p.destroy();
  await waitFor(() => sockets.every((s) => s.ws.readyState === s.ws.CLOSED), { what: 'sockets closed' });
  console.log(`hub delivery latency, ${WRITES} sequential ticket creations per row (baseline: the write's own REST answer)`);
  console.log('sockets | REST p50 | REST p99 | first p50 | first p99 | last p50 | last p99 | last p50 / REST p50 | last p99 / REST p99');
  for (const n of SOCKETS) {
    const sockets = await openSockets(server, admin, n);
    await measure(admin, sockets.slice(0, 1)); // warm-up
    const { rest, first, last } = await measure(admin, sockets);
    const [r50, r99, f50, f99, l50, l99] = [quantile(rest, 0.5), quantile(rest, 0.99), quantile(first, 0.5), quantile(first, 0.99), quantile(last, 0.5), quantile(last, 0.99)];
    console.log(`${String(n).padStart(7)} | ${ms(r50)} | ${ms(r99)} | ${ms(f50)} | ${ms(f99)} | ${ms(l50)} | ${ms(l99)} | ${(l50 / r50).toFixed(2)} | ${(l99 / r99).toFixed(2)}`);
    for (const s of sockets) s.ws.terminate();
    await waitFor(() => sockets.every((s) => s.ws.readyState === s.ws.CLOSED), { what: 'sockets closed' });
  }

} finally {
  await server.stop();
}
