// SLA warnings on the ticket hub: a clock entering its warning window is told once, to its own
// workspace, and a restart of the service neither repeats nor loses it.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const FLAGS = ['--sla-check-interval', '1'];
const URGENT = 3; // the demo's "Urgent" policy answers within 15 minutes and warns 60 minutes ahead

const everyEvent = (server, client) =>
  openHub(hubUrl(server.url, { token: client.token, workspaceId: client.workspaceId, lastSeq: 0 }));

describe('SLA warnings', () => {
  let server;
  let dataDir;
  const password = 'sla-warning-pw';
  before(async () => {
    server = await startServer({ flags: FLAGS, env: { QUELT_SERVER_DEMO_PASSWORD: password } });
    dataDir = server.dataDir;
  });
  after(async () => {
    await server?.stop();
    if (dataDir) await rm(dataDir, { recursive: true, force: true });
  });

  test('an urgent ticket warns once, across a restart, and only its workspace hears it', async () => {
    let admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    const other = await openHub(hubUrl(server.url, { token: northwind.token, workspaceId: northwind.workspaceId }));
    const live = await openHub(hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId }));
    const first = await admin.ok('POST', '/api/tickets', { body: { title: 'Server room is on fire', priority: URGENT } });
    const nearing = (hub, id) => hub.events().filter((f) => f.type === 'SLA_NEARING' && f.data.ticket_id === id);
    await waitFor(() => nearing(live, first.id).length > 0, { what: 'the first SLA_NEARING', timeout: 10000 });
    const [event] = nearing(live, first.id);
    assert.equal(event.data.breach_type, 'response');
    assert.equal(event.data.ticket_number, first.ticket_number);
    assert.match(event.data.minutes_left, /^1[45] min left$/);
    live.ws.terminate();

    // Restart on the same data: the watch carries on from where it stopped.
    await server.stop({ keepData: true });
    server = await startServer({ flags: FLAGS, dataDir, env: { QUELT_SERVER_DEMO_PASSWORD: password } });
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    const second = await admin.ok('POST', '/api/tickets', { body: { title: 'Still on fire', priority: URGENT } });
    const replay = await everyEvent(server, admin);
    try {
      // The second ticket's warning proves the watch has looked again since the restart.
      await waitFor(() => nearing(replay, second.id).length > 0, { what: 'the second SLA_NEARING', timeout: 10000 });
      assert.equal(nearing(replay, first.id).length, 1, 'the first warning is recorded exactly once');
      assert.equal(nearing(replay, second.id).length, 1);
      const seqs = replay.seqs();
      assert.deepEqual(seqs, [...new Set(seqs)].sort((a, b) => a - b));
      assert.equal(other.events().filter((f) => f.type.startsWith('SLA_')).length, 0);
    } finally {
      replay.ws.terminate();
      other.ws.terminate();
    }
  });
});
