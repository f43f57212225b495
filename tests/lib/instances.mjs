// Several quelt-server instances on one PostgreSQL database, behind Debian's HAProxy running the
// project's own configuration (deploy/haproxy.cfg), the way a team runs them.
import { randomBytes } from 'node:crypto';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './net.mjs';
import { startPostgres } from './postgres.mjs';
import { startProcess } from './process.mjs';
import { startServer } from './server.mjs';
import { waitFor } from './wait.mjs';

const CONFIG = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'deploy', 'haproxy.cfg');

const hostPort = (url) => new URL(url).host;

// The proxy in front of `backends` (two service URLs); resolves once each has answered through it.
export async function startProxy(backends) {
  const port = await freePort();
  const env = {
    ...process.env,
    QUELT_PROXY_BIND: `127.0.0.1:${port}`,
    QUELT_INSTANCE_A: hostPort(backends[0]),
    QUELT_INSTANCE_B: hostPort(backends[1]),
  };
  const proc = startProcess('haproxy', ['-f', CONFIG, '-db'], { name: 'haproxy', env });
  const url = `http://127.0.0.1:${port}`;
  const seen = new Set();
  await waitFor(
    async () => {
      const res = await fetch(`${url}/api/health`).catch(() => null);
      if (res?.status === 200) seen.add(res.headers.get('x-served-by'));
      return seen.size === 2;
    },
    { timeout: 15000, what: 'both instances answering through the proxy' },
  );
  return { url, proc, stop: () => proc.stop(5000) };
}

// Two instances (a, b) on a fresh database, the demo seeded by a; `proxy` when asked for.
export async function startInstances({ flags = [], proxy = true } = {}) {
  const cluster = await startPostgres();
  const db = await cluster.freshDatabase();
  const demoPassword = `pw-${randomBytes(9).toString('base64url')}`;
  const env = { QUELT_SERVER_DEMO_PASSWORD: demoPassword };
  const started = [];
  const stop = async () => {
    await Promise.allSettled(started.map((s) => s.stop()));
    await db.drop();
    await cluster.stop();
  };
  try {
    const a = await startServer({ database: db.url, flags, env, name: 'instance a' });
    started.push(a);
    const b = await startServer({ database: db.url, flags, env, name: 'instance b' });
    started.push(b);
    const front = proxy ? await startProxy([a.url, b.url]) : undefined;
    if (front) started.push(front);
    return { a, b, proxy: front, db, cluster, demoPassword, sql: (text) => cluster.sql(text, db.name), stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
