// Notifications against the real service: who gets one for which ticket event, the list with its
// paging and unread count, read, read-all, clearing, removing, and other users' or workspaces' refusals.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { getJson, jwtClaims, startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

describe('notifications', () => {
  let server;
  let admin;
  let agent1;
  let agent2;
  let northwind;

  const list = async (who, query = {}) => who.ok('GET', '/api/notifications', { query });
  const waitForCount = (who, n, query = {}) =>
    waitFor(async () => {
      const data = await list(who, query);
      return data.pagination.total >= n && data;
    }, { what: `${n} notifications` });

  before(async () => {
    server = await startServer();
    [admin, agent1, agent2, northwind] = await Promise.all([
      workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'agent2@demo.test', nick: 'demo' }),
      workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' }),
    ]);
  });
  after(() => server?.stop());

  test('ticket events reach the people they concern, never the one who caused them', async () => {
    const statuses = await statusIds(admin);
    const agent1Id = jwtClaims(agent1.token).id;
    const ticket = await admin.ok('POST', '/api/tickets', { body: { title: 'Printer on fire', priority: 2 } });
    await admin.ok('PUT', `/api/tickets/${ticket.id}/assign/${agent1Id}`);
    await admin.ok('PUT', `/api/tickets/${ticket.id}/status/${statuses['In Progress']}`);

    const n = ticket.ticket_number;
    const expected = [
      { who: 'agent1', client: agent1, rows: [
        ['TICKET_STATUS', `${n} → In Progress`, 'Printer on fire · Ada Admin moved it from Open to In Progress'],
        ['TICKET_ASSIGNED', `${n} assigned to you`, 'Printer on fire · by Ada Admin'],
        ['NEW_TICKET', `New ticket ${n}`, 'Printer on fire · from Ada Admin'],
      ] },
      { who: 'agent2', client: agent2, rows: [['NEW_TICKET', `New ticket ${n}`, 'Printer on fire · from Ada Admin']] },
    ];
    for (const e of expected) {
      const data = await waitForCount(e.client, e.rows.length);
      assert.deepEqual(data.notifications.map((x) => [x.type, x.title, x.body]), e.rows, e.who);
      for (const x of data.notifications) {
        assert.equal(x.ticket_id, ticket.id);
        assert.equal(x.read_at, null);
        assert.ok(!Number.isNaN(Date.parse(x.created_at)));
      }
      assert.equal(data.unread_count, e.rows.length);
    }
    // A workspace's events are consumed in order, so the last one arriving settles the earlier absences.
    assert.equal((await list(admin)).pagination.total, 0, 'the one who acted');
  });

  test('taking a ticket and moving it yourself notifies you of neither; a colleague moving it does', async () => {
    const statuses = await statusIds(agent1);
    const ticket = await agent1.ok('POST', '/api/tickets', { body: { title: 'Self-served', priority: 1 } });
    await agent1.ok('POST', `/api/tickets/${ticket.id}/assign-self`);
    await agent1.ok('PUT', `/api/tickets/${ticket.id}/status/${statuses['In Progress']}`);
    await admin.ok('PUT', `/api/tickets/${ticket.id}/status/${statuses.Closed}`);

    // The colleague's change comes last, so once it is listed every earlier event has been handled.
    const mine = await waitFor(async () => {
      const rows = (await list(agent1, { limit: '100' })).notifications.filter((x) => x.ticket_id === ticket.id);
      return rows.length > 0 && rows;
    }, { what: "the colleague's status change" });
    assert.deepEqual(mine.map((x) => [x.type, x.title]), [['TICKET_STATUS', `${ticket.ticket_number} → Closed`]]);
  });

  test('paging, unread filter, read, read-all, clearing the read ones, clearing all, removing', async () => {
    const base = (await list(agent2)).pagination.total;
    for (let i = 0; i < 5; i++) await admin.ok('POST', '/api/tickets', { body: { title: `Batch ${i}`, priority: 1 } });
    await waitForCount(agent2, base + 5);

    const page1 = await list(agent2, { limit: '2', page: '1' });
    const page3 = await list(agent2, { limit: '2', page: '3' });
    assert.deepEqual(page1.notifications.map((x) => x.body), ['Batch 4 · from Ada Admin', 'Batch 3 · from Ada Admin']);
    assert.deepEqual([page1.pagination.total, page1.pagination.totalPages], [base + 5, Math.ceil((base + 5) / 2)]);
    assert.equal(page3.notifications[0].body, 'Batch 0 · from Ada Admin');

    const [first, second] = page1.notifications;
    await agent2.ok('POST', `/api/notifications/${first.id}/read`);
    await agent2.ok('POST', `/api/notifications/${first.id}/read`);
    let all = await list(agent2);
    assert.equal(all.unread_count, base + 4);
    assert.match(all.notifications.find((x) => x.id === first.id).read_at, /^\d{4}-\d\d-\d\dT/);
    const unread = await list(agent2, { unread: 'true' });
    assert.equal(unread.pagination.total, base + 4);
    assert.ok(!unread.notifications.some((x) => x.id === first.id));

    await agent2.ok('DELETE', `/api/notifications/${second.id}`);
    assert.equal((await agent2.call('DELETE', `/api/notifications/${second.id}`)).status, 404);
    all = await list(agent2);
    assert.equal(all.pagination.total, base + 4);
    assert.ok(!all.notifications.some((x) => x.id === second.id));

    await agent2.ok('POST', '/api/notifications/read-all');
    all = await list(agent2);
    assert.equal(all.unread_count, 0);
    assert.ok(all.notifications.every((x) => x.read_at));

    await admin.ok('POST', '/api/tickets', { body: { title: 'Fresh', priority: 1 } });
    await waitForCount(agent2, base + 5);
    const cleared = await agent2.call('DELETE', '/api/notifications', { query: { read: 'true' } });
    assert.deepEqual([cleared.status, cleared.body.data.deleted], [200, base + 4]);
    all = await list(agent2);
    assert.deepEqual(all.notifications.map((x) => [x.body, x.read_at]), [['Fresh · from Ada Admin', null]]);
    await agent2.ok('DELETE', '/api/notifications');
    all = await list(agent2);
    assert.deepEqual([all.pagination.total, all.unread_count, all.notifications.length], [0, 0, 0]);
  });

  test("another user's notification or another workspace's list is refused", async () => {
    await admin.ok('POST', '/api/tickets', { body: { title: 'Private', priority: 1 } });
    const mine = (await waitForCount(agent1, 1)).notifications[0];
    const refusals = [
      { name: 'another member reads it', client: agent2, method: 'POST', path: `/api/notifications/${mine.id}/read`, status: 404 },
      { name: 'another member removes it', client: agent2, method: 'DELETE', path: `/api/notifications/${mine.id}`, status: 404 },
      { name: 'another workspace reads it', client: northwind, method: 'POST', path: `/api/notifications/${mine.id}/read`, status: 404 },
      { name: 'a non-member lists the workspace', client: northwind.withWorkspace(agent1.workspaceId), method: 'GET', path: '/api/notifications', status: 403 },
      { name: 'a non-member clears the workspace', client: northwind.withWorkspace(agent1.workspaceId), method: 'DELETE', path: '/api/notifications', status: 403 },
      { name: 'unread is not a flag', client: agent1, method: 'GET', path: '/api/notifications', query: { unread: 'maybe' }, status: 400 },
      { name: 'limit out of range', client: agent1, method: 'GET', path: '/api/notifications', query: { limit: '500' }, status: 400 },
      { name: 'read is not a flag', client: agent1, method: 'DELETE', path: '/api/notifications', query: { read: 'yes' }, status: 400 },
    ];
    for (const r of refusals) {
      const res = await r.client.call(r.method, r.path, { query: r.query });
      assert.equal(res.status, r.status, r.name);
      assert.match(res.body.message, /\w/, r.name);
    }
    assert.equal((await getJson(server.url, `/api/notifications?organization_id=${agent1.workspaceId}`)).status, 401);
    const after = (await list(agent1)).notifications.find((x) => x.id === mine.id);
    assert.equal(after.read_at, null, 'still unread and still there');
  });
});
