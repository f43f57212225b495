// The ticket hub socket against the real service: refusals before the upgrade, workspace isolation,
// fan-out, replay from last_seq, RESYNC, junk from clients, and a client that stops reading.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { getJson, signIn, startServer } from '../lib/server.mjs';
import { hubUrl, openHub, openStuckHub, refusal } from '../lib/hub.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const NO_SUCH_ID = '00000000-0000-4000-8000-000000000000';

const createTickets = (client, n, description = '') =>
  Promise.all(Array.from({ length: n }, (_, i) => client.ok('POST', '/api/tickets', { body: { title: `Live ${i}`, description, priority: 1 } })));

const consecutive = (from, n) => Array.from({ length: n }, (_, i) => from + i);

describe('ticket hub socket', () => {
  let server;
  let admin;
  let agent;
  let northwind;
  const open = [];

  const connect = async (who, options = {}) => {
    const client = await openHub(hubUrl(server.url, { token: who.token, workspaceId: who.workspaceId, ...options }));
    open.push(client);
    return client;
  };
  // The last seq the service has given out, learnt the way a client does: from a live event.
  const head = async () => {
    const probe = await connect(admin);
    await createTickets(admin, 1);
    await probe.waitForFrames(1);
    probe.ws.close();
    return probe.frames[0].seq;
  };

  before(async () => {
    server = await startServer();
    [admin, agent, northwind] = await Promise.all([
      workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' }),
    ]);
  });
  after(async () => {
    for (const c of open) c.ws.terminate();
    await server?.stop();
  });

  test('refused before any upgrade', async () => {
    const expiring = await startServer({ flags: ['--access-token-ttl', '0'] });
    try {
      const stale = await signIn(expiring.url, { password: expiring.demoPassword });
      const northwindWorkspaceToken = (
        await getJson(server.url, `/api/auth/validate-user-details?organization_id=${northwind.workspaceId}`, northwind.token)
      ).body.token;
      const cases = [
        { name: 'no token', url: hubUrl(server.url, { workspaceId: admin.workspaceId }), status: 401 },
        { name: 'garbage token', url: hubUrl(server.url, { token: 'not.a.jwt', workspaceId: admin.workspaceId }), status: 401 },
        { name: 'expired token', url: hubUrl(expiring.url, { token: stale.access_token, workspaceId: admin.workspaceId }), status: 401 },
        { name: "another workspace's token", url: hubUrl(server.url, { token: northwindWorkspaceToken, workspaceId: admin.workspaceId }), status: 403 },
        { name: 'a non-member naming the workspace', url: hubUrl(server.url, { token: northwind.token, workspaceId: admin.workspaceId }), status: 403 },
        { name: 'unknown workspace', url: hubUrl(server.url, { token: admin.token, workspaceId: NO_SUCH_ID }), status: 404 },
        { name: 'no workspace at all', url: hubUrl(server.url, { token: admin.token }), status: 403 },
        { name: 'last_seq not a number', url: hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId, lastSeq: 'abc' }), status: 400 },
        { name: 'negative last_seq', url: hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId, lastSeq: -1 }), status: 400 },
      ];
      for (const c of cases) {
        const answer = await refusal(c.url);
        assert.equal(answer.status, c.status, c.name);
        assert.match(JSON.parse(answer.body).message, /\w/, `${c.name} explains itself`);
      }
      // The workspace's own token opens the socket without naming the workspace.
      const workspaceToken = (await getJson(server.url, `/api/auth/validate-user-details?organization_id=${admin.workspaceId}`, admin.token)).body.token;
      assert.equal((await refusal(hubUrl(server.url, { token: workspaceToken }))).status, 101);
      // A plain request to the socket address is not mistaken for one.
      assert.equal((await getJson(server.url, `/api/tickets/ws?organization_id=${admin.workspaceId}`, admin.token)).status, 426);
    } finally {
      await expiring.stop();
    }
  });

  test('200 sockets each get every event of their workspace once, in order; the other workspace gets none', async () => {
    const members = await Promise.all(Array.from({ length: 200 }, (_, i) => connect(i % 2 ? agent : admin)));
    const outsider = await connect(northwind);
    await createTickets(admin, 20);
    await Promise.all(members.map((m) => m.waitForFrames(20)));
    const first = members[0].seqs()[0];
    for (const m of members) {
      assert.deepEqual(m.seqs(), consecutive(first, 20));
      assert.deepEqual(m.frames.map((f) => f.type), Array(20).fill('NEW_TICKET'));
    }
    assert.deepEqual(new Set(members[0].frames.map((f) => f.data.title)), new Set(consecutive(0, 20).map((i) => `Live ${i}`)));
    // A northwind event proves the outsider's socket works, and that it was the first thing it saw.
    await createTickets(northwind, 1);
    await outsider.waitForFrames(1);
    assert.equal(outsider.frames.length, 1);
    assert.equal(outsider.frames[0].data.title, 'Live 0');
    for (const m of members) m.ws.close();
  });

  test('resuming from last_seq replays exactly what was missed, then goes on live', async () => {
    const seen = await head();
    await createTickets(admin, 7);
    const resumed = await connect(admin, { lastSeq: seen });
    await resumed.waitForFrames(7);
    await createTickets(admin, 3);
    await resumed.waitForFrames(10);
    assert.deepEqual(resumed.seqs(), consecutive(seen + 1, 10));
    assert.equal(resumed.frames.length, 10);
    resumed.ws.close();
  });

  test('resuming from a seq the service never gave out asks for a refetch, then goes on live', async () => {
    const now = await head();
    const ahead = await connect(admin, { lastSeq: now + 1000 });
    await ahead.waitForFrames(1);
    assert.deepEqual(ahead.frames[0], { seq: now, type: 'RESYNC', data: {} });
    await createTickets(admin, 2);
    await ahead.waitForFrames(3);
    assert.deepEqual(ahead.frames.slice(1).map((f) => f.seq), [now + 1, now + 2]);
    ahead.ws.close();
  });

  test("a reader's unread count goes only to that reader's sockets", async () => {
    const unread = await admin.ok('GET', '/api/tickets/unread', { query: { limit: '1' } });
    assert.ok(unread.items.length, 'the demo data has a ticket with unread messages');
    const [mine, other] = await Promise.all([connect(admin), connect(agent)]);
    await admin.ok('PUT', `/api/tickets/${unread.items[0].id}/read`);
    await createTickets(admin, 1);
    await Promise.all([mine.waitForFrames(2), other.waitForFrames(1)]);
    assert.deepEqual(mine.frames.map((f) => f.type), ['UNREAD_COUNT', 'NEW_TICKET']);
    assert.equal(mine.frames[0].data.ticket_id, unread.items[0].id);
    assert.deepEqual(other.frames.map((f) => f.type), ['NEW_TICKET']);
    mine.ws.close();
    other.ws.close();
  });

  test('junk from one client is ignored; an oversized frame closes only that socket', async () => {
    const noisy = await connect(admin);
    const bystander = await connect(agent);
    for (const junk of ['not json', '{"type":"NEW_TICKET","data":{}}', '', '{"seq":', Buffer.from([0, 255, 1])]) noisy.ws.send(junk);
    await createTickets(admin, 1);
    await Promise.all([noisy.waitForFrames(1), bystander.waitForFrames(1)]);
    assert.equal(noisy.frames[0].seq, bystander.frames[0].seq);

    const huge = await connect(admin);
    huge.ws.send('x'.repeat(200 * 1024));
    assert.equal((await huge.closed).code, 1009);
    await createTickets(admin, 1);
    await Promise.all([noisy.waitForFrames(2), bystander.waitForFrames(2)]);
    noisy.ws.close();
    bystander.ws.close();
  });

  test('a client that never reads is dropped; the others get every event meanwhile', async () => {
    const stuck = await openStuckHub(hubUrl(server.url, { token: agent.token, workspaceId: agent.workspaceId }));
    const reader = await connect(admin);
    const dropped = server.proc.waitForLine(/ticket hub: dropped a socket/, { stream: 'stderr', timeout: 30000 });
    // 4.5 MB of large records: more than the stuck client's queue and buffers hold.
    const description = 'd'.repeat(45000);
    for (let i = 0; i < 5; i++) await createTickets(admin, 20, description);
    await reader.waitForFrames(100);
    await dropped;
    await createTickets(admin, 1);
    await reader.waitForFrames(101);
    assert.deepEqual(reader.seqs(), consecutive(reader.seqs()[0], 101));
    // Reading again, the stuck client finds the end of its connection.
    stuck.socket.resume();
    await stuck.ended;
    reader.ws.close();
  });
});


describe('ticket hub on shutdown', () => {
  test('SIGTERM closes every socket, one that never reads included, and the service exits cleanly', async () => {
    const server = await startServer();
    try {
      const admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
      const url = hubUrl(server.url, { token: admin.token, workspaceId: admin.workspaceId });
      const [reader, stuck] = await Promise.all([openHub(url), openStuckHub(url)]);
      const exit = await server.stop();
      assert.deepEqual(exit, { code: 0, signal: null });
      assert.deepEqual(await reader.closed, { code: 1001, reason: 'server shutting down' });
      stuck.socket.resume();
      await stuck.ended;
    } finally {
      await server.stop();
    }
  });
});
