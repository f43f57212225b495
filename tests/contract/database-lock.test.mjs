// Another process holding the database's write lock past the service's busy wait (a backup, the
// sqlite3 shell, a bulk load) makes writes fail meanwhile; the service's background senders must
// live through it, and everything works again once the lock is gone.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startProcess } from '../lib/process.mjs';
import { getJson, startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';

let server;

before(async () => {
  server = await startServer();
});
after(() => server?.stop());

test('a write lock held past the busy wait by another process leaves the service running', async () => {
  // The service waits 10 s for the lock per queued write, and the sender's comes second: 22 s reach it.
  const holder = startProcess('sqlite3', ['-bail', '-cmd', '.timeout 5000', join(server.dataDir, 'quelt.db'), 'BEGIN EXCLUSIVE;', 'DELETE FROM tickets WHERE 0;', '.shell sleep 22', 'COMMIT;'], { name: 'lock holder' });
  const exit = await holder.waitForExit(30000);
  assert.equal(exit.code, 0, `the lock was taken and given back: ${holder.stderr}`);

  assert.equal(server.proc.exit, undefined, `the service stopped: ${server.proc.stderr.slice(-400)}`);
  assert.equal((await getJson(server.url, '/api/health')).status, 200);
  const owner = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  const made = await owner.ok('POST', '/api/tickets', { body: { title: 'After the lock' } });
  assert.equal((await owner.ok('GET', `/api/tickets/${made.id}`)).title, 'After the lock');
});
