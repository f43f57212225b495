// Ticket participants and the agent directory against the real service: add, list, remove, the
// hub's PARTICIPANT_ADDED, and refusals across workspaces.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { hubUrl, openHub } from '../lib/hub.mjs';
import { startServer } from '../lib/server.mjs';
import { workspaceClient } from '../lib/tickets.mjs';
import { waitFor } from '../lib/wait.mjs';

const NO_SUCH_ID = '00000000-0000-4000-8000-000000000000';

describe('ticket participants', () => {
  let server;
  let admin;
  let agent;
  let northwind;
  let ticket;
  let agentUser;
  let contact;

  const base = (client, ticketId) => `/api/organizations/${client.workspaceId}/tickets/${ticketId}/participants`;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    ticket = await admin.ok('POST', '/api/tickets', { body: { title: 'Participants', priority: 1 } });
    const choices = await admin.ok('GET', `/api/organizations/${admin.workspaceId}/participants/agents`, {
      query: { search: 'agent1' },
    });
    agentUser = choices.find((a) => a.email === 'agent1@demo.test');
    contact = (await admin.ok('GET', '/api/contacts', { query: { types: '0', limit: '1' } })).items[0];
  });
  after(() => server?.stop());

  test('agents and requesters are added, listed with names, and removed', async () => {
    assert.ok(agentUser?.user_id, 'agent1 is offered as a participant');
    const added = await admin.call('POST', base(admin, ticket.id), { body: { type: 2, user_id: agentUser.user_id } });
    assert.equal(added.status, 201);
    const requester = await admin.ok('POST', base(admin, ticket.id), { body: { type: 0, user_id: contact.id } });
    assert.equal(requester.user_name, contact.display_name);

    const listed = await admin.call('GET', base(admin, ticket.id));
    assert.equal(listed.status, 200);
    const byUser = Object.fromEntries(listed.body.data.map((p) => [p.user_id, p]));
    assert.equal(byUser[agentUser.user_id].type, 2);
    assert.equal(byUser[agentUser.user_id].user_email, 'agent1@demo.test');
    assert.equal(byUser[contact.id].type, 0);
    assert.equal(listed.body.pagination.total, listed.body.data.length);

    const again = await admin.call('POST', base(admin, ticket.id), { body: { type: 2, user_id: agentUser.user_id } });
    assert.equal(again.status, 409);

    const removed = await admin.call('DELETE', `${base(admin, ticket.id)}/${byUser[contact.id].id}`);
    assert.equal(removed.status, 200);
    const gone = await admin.call('DELETE', `${base(admin, ticket.id)}/${byUser[contact.id].id}`);
    assert.equal(gone.status, 404);
    const after = await admin.ok('GET', base(admin, ticket.id));
    assert.deepEqual(after.map((p) => p.user_id), [agentUser.user_id]);
  });

  test('bad bodies and unknown people are refused and add nothing', async () => {
    const northwindOwner = (await northwind.ok('GET', `/api/organizations/${northwind.workspaceId}/agent`)).items.find((a) => a.email === 'owner@northwind.test');
    const cases = [
      [{}, 400],
      [{ type: 1, user_id: agentUser.user_id }, 400],
      [{ type: 2, user_id: 'agent1' }, 400],
      [{ type: '2', user_id: agentUser.user_id }, 400],
      [{ type: 2, user_id: NO_SUCH_ID }, 400],
      [{ type: 2, user_id: northwindOwner.id }, 400],
      [{ type: 0, user_id: agentUser.user_id }, 400],
    ];
    const before = (await admin.ok('GET', base(admin, ticket.id))).length;
    for (const [body, status] of cases) {
      const res = await admin.call('POST', base(admin, ticket.id), { body });
      assert.equal(res.status, status, JSON.stringify(body));
      assert.equal(res.body.success, false);
    }
    assert.equal((await admin.ok('GET', base(admin, ticket.id))).length, before);
    assert.equal((await admin.call('GET', base(admin, 'not-an-id'))).status, 400);
    assert.equal((await admin.call('DELETE', `${base(admin, ticket.id)}/x'--`)).status, 400);
  });

  test('another workspace\'s ticket is neither listed nor changed', async () => {
    const foreign = await northwind.ok('POST', '/api/tickets', { body: { title: 'Northwind only', priority: 0 } });
    // Through the demo workspace the ticket does not exist.
    assert.equal((await admin.call('GET', base(admin, foreign.id))).status, 404);
    assert.equal((await admin.call('POST', base(admin, foreign.id), { body: { type: 2, user_id: agentUser.user_id } })).status, 404);
    // Naming the other workspace is refused to a non-member.
    const asDemoAdmin = admin.withWorkspace(northwind.workspaceId);
    assert.equal((await asDemoAdmin.call('GET', base(northwind, foreign.id))).status, 403);
    const own = await northwind.ok('GET', base(northwind, foreign.id));
    const participant = own[0];
    if (participant) {
      assert.equal((await admin.call('DELETE', `${base(admin, foreign.id)}/${participant.id}`)).status, 404);
    }
    assert.deepEqual(await northwind.ok('GET', base(northwind, foreign.id)), own);
  });

  test('PARTICIPANT_ADDED reaches the workspace\'s sockets once, and no other workspace', async () => {
    const fresh = await admin.ok('POST', '/api/tickets', { body: { title: 'Hub participant', priority: 0 } });
    const mine = await openHub(hubUrl(server.url, { token: agent.token, workspaceId: agent.workspaceId }));
    const other = await openHub(hubUrl(server.url, { token: northwind.token, workspaceId: northwind.workspaceId }));
    try {
      await admin.ok('POST', base(admin, fresh.id), { body: { type: 2, user_id: agentUser.user_id } });
      await admin.ok('POST', base(admin, fresh.id), { body: { type: 0, user_id: contact.id } });
      // A later event in the same workspace shows that everything before it was delivered.
      const marker = await admin.ok('POST', '/api/tickets', { body: { title: 'Marker', priority: 0 } });
      await waitFor(() => mine.events().some((f) => f.type === 'NEW_TICKET' && f.data.id === marker.id), {
        what: 'the marker event',
      });
      const added = mine.events().filter((f) => f.type === 'PARTICIPANT_ADDED' && f.data.ticket_id === fresh.id);
      assert.equal(added.length, 1, 'one event for the agent, none for the requester');
      assert.equal(added[0].data.participant_user_id, agentUser.user_id);
      assert.equal(added[0].data.ticket_number, fresh.ticket_number);
      assert.equal(added[0].data.added_by_name, 'Ada Admin');
      assert.equal(other.events().length, 0);
    } finally {
      mine.ws.terminate();
      other.ws.terminate();
    }
  });
});

describe('agent directory', () => {
  let server;
  let admin;
  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(() => server?.stop());

  test('lists the members with names, pages and a search', async () => {
    const path = `/api/organizations/${admin.workspaceId}/agent`;
    const all = await admin.ok('GET', path, { query: { page: '1', limit: '200' } });
    assert.deepEqual(all.items.map((a) => a.email).sort(), ['admin@demo.test', 'agent1@demo.test', 'agent2@demo.test']);
    assert.equal(all.pagination.total, 3);
    const ada = all.items.find((a) => a.email === 'admin@demo.test');
    assert.equal(ada.name, 'Ada Admin');
    assert.equal(ada.id, ada.user_id);
    const second = await admin.ok('GET', path, { query: { page: '2', limit: '2' } });
    assert.equal(second.items.length, 1);
    assert.equal(second.pagination.totalPages, 2);
    const found = await admin.ok('GET', path, { query: { q: '  agent2 ' } });
    assert.deepEqual(found.items.map((a) => a.email), ['agent2@demo.test']);
    const none = await admin.ok('GET', path, { query: { q: '100%_' } });
    assert.equal(none.items.length, 0);
    for (const query of [{ limit: '501' }, { page: '0' }, { limit: 'x' }]) {
      assert.equal((await admin.call('GET', path, { query })).status, 400, JSON.stringify(query));
    }
  });
});
