#!/usr/bin/env node
// Whether slow work starves the rest of the service: /api/health alone, then /api/health while 64
// connections create tickets, and while 64 connections post wrong passwords to the hosted sign-in.
// Figures are ratios against health alone on the same server in the same run; with
// BENCH_COMPARE_BIN the other build goes through the same steps and creation is compared too.
// Usage: node bench/server/contention.mjs   (QUELT_SERVER_BIN, BENCH_COMPARE_BIN, BENCH_DURATION,
// BENCH_WRITERS)
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { median, parseWrk, serviceBinary, startBenchServer } from '../lib/service.mjs';

const run = promisify(execFile);
serviceBinary();
const { authorizeQuery, pkcePair } = await import('../../tests/lib/server.mjs');
const { workspaceClient } = await import('../../tests/lib/tickets.mjs');

const duration = process.env.BENCH_DURATION ?? '4s';
const writers = process.env.BENCH_WRITERS ?? '64';
const compareBin = process.env.BENCH_COMPARE_BIN;
if (compareBin && !existsSync(compareBin)) {
  console.error(`no comparison binary at ${compareBin}`);
  process.exit(2);
}
// Sign-in limits out of the way: this measures the hashing, not the refusals.
const flags = ['--sign-in-limit-address', '100000', '--sign-in-limit-account', '100000'];
const scripts = mkdtempSync(join(tmpdir(), 'quelt-contention-'));

function luaPost(name, { body, headers }) {
  const file = join(scripts, `${name}.lua`);
  const lines = ['wrk.method = "POST"', `wrk.body = ${JSON.stringify(body)}`];
  for (const [k, v] of Object.entries(headers)) lines.push(`wrk.headers[${JSON.stringify(k)}] = ${JSON.stringify(v)}`);
  writeFileSync(file, `${lines.join('\n')}\n`);
  return file;
}

async function wrkRun(url, { connections, script, threads = '2' }) {
  const args = ['-t', threads, '-c', connections, '-d', duration, '--latency', ...(script ? ['-s', script] : []), url];
  return parseWrk((await run('wrk', args, { maxBuffer: 1 << 24 })).stdout);
}

async function measure(server, label) {
  const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  const create = luaPost(`create-${label}`, {
    body: JSON.stringify({ title: 'Bench ticket', priority: 1 }),
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${admin.token}` },
  });
  const page = await fetch(`${server.url}/oauth/authorize?${new URLSearchParams(authorizeQuery({ challenge: pkcePair().challenge }))}`);
  const html = await page.text();
  const fields = Object.fromEntries([...html.matchAll(/type="hidden" name="([^"]+)" value="([^"]*)"/g)].map((m) => [m[1], m[2].replaceAll('&amp;', '&')]));
  const cookie = (page.headers.get('set-cookie') ?? '').split(';')[0];
  const signIn = luaPost(`sign-in-${label}`, {
    body: new URLSearchParams({ ...fields, login: 'admin@demo.test', password: 'wrong password' }).toString(),
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...(cookie ? { Cookie: cookie } : {}) },
  });
  const health = `${server.url}/api/health`;
  const alone = await wrkRun(health, { connections: '32' });
  const [underWrites, writes] = await Promise.all([
    wrkRun(health, { connections: '32' }),
    wrkRun(`${server.url}/api/tickets?organization_id=${admin.workspaceId}`, { connections: writers, script: create }),
  ]);
  const writesAlone = await wrkRun(`${server.url}/api/tickets?organization_id=${admin.workspaceId}`, { connections: writers, script: create });
  const [underHashing, hashing] = await Promise.all([
    wrkRun(health, { connections: '32' }),
    wrkRun(`${server.url}/oauth/authorize`, { connections: writers, script: signIn }),
  ]);
  // One attempt at a time: a wrong password for an account that exists, and for one that does not.
  const timed = async (login) => {
    const times = [];
    for (let i = 0; i < 7; i++) {
      const started = performance.now();
      await fetch(`${server.url}/oauth/authorize`, { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...(cookie ? { Cookie: cookie } : {}) },
        body: new URLSearchParams({ ...fields, login, password: 'wrong password' }).toString(), redirect: 'manual' });
      times.push(performance.now() - started);
    }
    return median(times);
  };
  const knownMs = await timed('agent1@demo.test');
  const unknownMs = await timed('nobody-here@demo.test');
  return { label, alone, underWrites, writes, writesAlone, underHashing, hashing, knownMs, unknownMs };
}

const row = (name, r, base) =>
  console.log(name.padEnd(52), r.rps.toFixed(0).padStart(9), r.p99.toFixed(2).padStart(10),
    (base ? (r.rps / base.rps).toFixed(2) : '').padStart(7), String(r.non2xx).padStart(8));

const results = [];
try {
  for (const [bin, label] of [[serviceBinary(), 'this build'], ...(compareBin ? [[compareBin, 'compared build']] : [])]) {
    const server = await startBenchServer({ bin, flags: bin === compareBin ? [] : flags });
    try {
      results.push(await measure(server, label));
    } finally {
      await server.stop();
    }
  }
  console.log(`wrk -d${duration}; ${writers} creating or signing-in connections; health with 32 connections`);
  console.log('measure'.padEnd(52), 'req/s'.padStart(9), 'p99 ms'.padStart(10), 'ratio'.padStart(7), 'non-2xx'.padStart(8));
  for (const r of results) {
    row(`[${r.label}] GET /api/health alone`, r.alone, r.alone);
    row(`[${r.label}] GET /api/health during ${writers} creators`, r.underWrites, r.alone);
    row(`[${r.label}] POST /api/tickets (${writers} creators, with health)`, r.writes);
    row(`[${r.label}] POST /api/tickets (${writers} creators alone)`, r.writesAlone);
    row(`[${r.label}] GET /api/health during ${writers} wrong passwords`, r.underHashing, r.alone);
    row(`[${r.label}] POST /oauth/authorize (wrong password)`, r.hashing);
    console.log(`[${r.label}] wrong password: ${r.knownMs.toFixed(1)} ms for an account, ${r.unknownMs.toFixed(1)} ms for no account ` +
      `(ratio ${(r.unknownMs / r.knownMs).toFixed(2)})`);
  }
  if (results.length === 2) {
    const [mine, other] = results;
    console.log(`creation throughput, this build / compared build: ${(mine.writesAlone.rps / other.writesAlone.rps).toFixed(2)} alone, ` +
      `${(mine.writes.rps / other.writes.rps).toFixed(2)} with health`);
    console.log(`health during creators as a share of alone: ${(mine.underWrites.rps / mine.alone.rps).toFixed(2)} against ` +
      `${(other.underWrites.rps / other.alone.rps).toFixed(2)}; during wrong passwords: ` +
      `${(mine.underHashing.rps / mine.alone.rps).toFixed(2)} against ${(other.underHashing.rps / other.alone.rps).toFixed(2)}`);
  }
} finally {
  rmSync(scripts, { recursive: true, force: true });
}
