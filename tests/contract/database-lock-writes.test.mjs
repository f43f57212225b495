// While another process holds the database's write lock past the service's busy wait, a request's
// write gets an error (never a false success) and stores nothing, and a webhook delivery falling due
// meanwhile fails to be taken without ending the sender or the service.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { within } from '../lib/wait.mjs';

let server;

before(async () => {
  server = await startServer();
});

after(async () => {
  await server?.stop();
});

test('under a held write lock a request fails and stores nothing, and a due delivery leaves the sender running', async () => {
  const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  const ws = admin.workspaceId;
  const holder = spawn('sqlite3', [join(server.dataDir, 'quelt.db')], { stdio: ['pipe', 'pipe', 'pipe'] });
  const held = new Promise((resolve) => holder.once('close', resolve));
  const locked = new Promise((resolve) => holder.stdout.on('data', (chunk) => String(chunk).includes('locked') && resolve()));
  try {
    // A webhook delivery falls due two seconds later, while the lock is held: the sender must take
    // it in a write that cannot get the lock.
    holder.stdin.write(`
      INSERT INTO webhook_endpoints VALUES ('lock-ep', '${ws}', 'http://127.0.0.1:9/hook', 'ticket.created', 'not-a-secret', 0);
      INSERT INTO webhook_deliveries (id, endpoint_id, workspace_id, event_type, payload, next_attempt_at, created_at, updated_at)
        VALUES ('lock-delivery', 'lock-ep', '${ws}', 'ticket.created', '{}', CAST(strftime('%s', 'now') AS INTEGER) + 2, 0, 0);
      BEGIN IMMEDIATE;
      CREATE TABLE lock_holder (x);
      SELECT 'locked';
    `);
    await within(locked, 5000, 'the lock holder to hold the lock');
    const refused = admin.call('POST', '/api/tickets', { body: { title: 'Written under the lock', priority: 1 } });
    await server.proc.waitForLine(/^webhooks: .*locked/, { stream: 'stderr', timeout: 25000 });
    const answer = await refused;
    assert.ok(answer.status >= 500, `a write under the lock answered ${answer.status}`);
    assert.ok(server.proc.running, 'the service is still running');
    holder.stdin.end('ROLLBACK;\n');
    await within(held, 5000, 'the lock holder to exit');
    assert.equal((await fetch(`${server.url}/api/health`)).status, 200);
    const made = await admin.ok('POST', '/api/tickets', { body: { title: 'After the lock', priority: 1 } });
    assert.equal((await admin.ok('GET', `/api/tickets/${made.id}`)).title, 'After the lock');
    const found = await admin.ok('GET', '/api/tickets/search', { query: { q: 'Written under the lock', filter_type: 'all' } });
    assert.deepEqual(found.items.map((t) => t.title), [], 'the refused ticket was not stored');
    assert.ok(server.proc.running, 'the service is still running');
  } finally {
    holder.kill();
  }
});
