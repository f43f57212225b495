// Ticket writes against the real service: numbering under concurrency, workspace scoping, refusals,
// status history, assignment, read state, directory tickets, the report, and the recorded events.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { allPages, statusIds, workspaceClient } from '../lib/tickets.mjs';
import { startServer } from '../lib/server.mjs';

const NO_SUCH_ID = '00000000-0000-4000-8000-000000000000';

describe('ticket writes', () => {
  let server;
  let admin;
  let agent;
  let northwind;
  let demoStatuses;
  let northwindTicket;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    demoStatuses = await statusIds(admin);
    northwindTicket = await northwind.ok('POST', '/api/tickets', { body: { title: 'Northwind only', priority: 1 } });
  });
  after(() => server?.stop());

  test('50 concurrent creations take 50 distinct consecutive numbers', async () => {
    const next = (await admin.ok('GET', '/api/tickets/next-number')).number;
    const answers = await Promise.all(
      Array.from({ length: 50 }, (_, i) => admin.post('/api/tickets', { title: `Burst ${i}`, description: '', priority: 1, ticket_status_id: demoStatuses.Open, ticket_number: '' })),
    );
    assert.deepEqual(answers.map((a) => a.status), Array(50).fill(201));
    const numbers = answers.map((a) => Number(a.body.data.ticket_number.replace('TKT-', ''))).sort((a, b) => a - b);
    assert.deepEqual(numbers, Array.from({ length: 50 }, (_, i) => next + i));
    assert.equal((await admin.ok('GET', '/api/tickets/next-number')).code, `TKT-${String(next + 50).padStart(5, '0')}`);
  });

  test('another workspace\'s ticket is never shown or changed', async () => {
    const id = northwindTicket.id;
    const viaDemo = [
      ['GET', `/api/tickets/${id}`],
      ['PUT', `/api/tickets/${id}`, { title: 'taken over' }],
      ['PUT', `/api/tickets/${id}/status/${demoStatuses.Closed}`],
      ['PUT', `/api/tickets/${id}/read`],
      ['POST', `/api/tickets/${id}/open`],
      ['POST', `/api/tickets/${id}/assign-self`],
      ['GET', `/api/tickets/${id}/status-history`],
    ];
    for (const [method, path, body] of viaDemo) {
      const res = await admin.call(method, path, { body });
      assert.equal(res.status, 404, `${method} ${path}`);
      assert.equal(res.body.data, undefined);
    }
    // Naming the other workspace directly is refused to a non-member.
    const foreign = admin.withWorkspace(northwind.workspaceId);
    assert.equal((await foreign.get(`/api/tickets/${id}`)).status, 403);
    assert.equal((await foreign.get('/api/tickets', { filter_type: 'all' })).status, 403);
    assert.equal((await foreign.get('/api/dashboard')).status, 403);
    const still = await northwind.ok('GET', `/api/tickets/${id}`);
    assert.equal(still.title, 'Northwind only');
    assert.equal(still.ticket_status_name, 'Open');
    assert.equal(still.assigned_agent_id, null);
  });

  test('references from another workspace are refused', async () => {
    const demoContact = (await admin.ok('GET', '/api/contacts', { query: { types: '0', limit: '1' } })).items[0].id;
    const demoTicket = (await admin.ok('GET', '/api/tickets', { query: { limit: '1' } })).items[0].id;
    const northwindStatuses = await statusIds(northwind);
    const cases = [
      [northwind, 'POST', '/api/tickets', { title: 'x', contact_id: demoContact }, 400],
      [northwind, 'POST', '/api/tickets', { title: 'x', ticket_status_id: demoStatuses.Open }, 400],
      [admin, 'PUT', `/api/tickets/${demoTicket}/status/${northwindStatuses.Closed}`, undefined, 404],
      [admin, 'PUT', `/api/tickets/${demoTicket}`, { status_id: northwindStatuses.Closed }, 400],
      [admin, 'PUT', `/api/tickets/${demoTicket}/assign/${NO_SUCH_ID}`, undefined, 404],
      [northwind, 'GET', `/api/tickets/contact/${demoContact}`, undefined, 404],
      [northwind, 'POST', `/api/tickets/contact/${demoContact}`, { title: 'x' }, 404],
    ];
    for (const [client, method, path, body, status] of cases) {
      const res = await client.call(method, path, { body });
      assert.equal(res.status, status, `${method} ${path} ${JSON.stringify(body)}`);
    }
    assert.equal((await northwind.ok('GET', '/api/tickets/counts')).all_tickets, 1, 'nothing was created');
  });

  test('bad ids and bodies answer 400 with a message', async () => {
    const id = (await admin.ok('POST', '/api/tickets', { body: { title: 'Target' } })).id;
    const cases = [
      ['GET', '/api/tickets/not-an-id'],
      ['GET', '/api/tickets/123/status-history'],
      ['PUT', `/api/tickets/${id}/status/not-an-id`],
      ['PUT', `/api/tickets/${id}/assign/42`],
      ['POST', '/api/tickets', { raw: '{"title":' }],
      ['POST', '/api/tickets', { raw: '["title"]' }],
      ['POST', '/api/tickets', { body: { title: 42 } }],
      ['POST', '/api/tickets', { body: {} }],
      ['POST', '/api/tickets', { body: { title: '  ' } }],
      ['POST', '/api/tickets', { body: { description: 'no title' } }],
      ['PUT', `/api/tickets/${id}`, { body: { title: '' } }],
      ['POST', '/api/tickets', { body: { title: 'x', priority: 7 } }],
      ['POST', '/api/tickets', { body: { title: 'x', priority: 'high' } }],
      ['POST', '/api/tickets', { body: { title: 'x', priority: 1.5 } }],
      ['POST', '/api/tickets', { body: { title: 'x'.repeat(501) } }],
      ['POST', '/api/tickets', { body: { title: 'x', contact_id: 'someone' } }],
      ['PUT', `/api/tickets/${id}`, { body: {} }],
      ['PUT', `/api/tickets/${id}`, { body: { status_id: null } }],
      ['PUT', `/api/tickets/${id}`, { body: { assigned_agent_id: 7 } }],
      ['GET', '/api/tickets', { query: { filter_type: 'everything' } }],
      ['GET', '/api/tickets', { query: { sort_by: 'title' } }],
      ['GET', '/api/tickets', { query: { system_status: '9' } }],
      ['GET', '/api/tickets', { query: { sla_breached: 'maybe' } }],
      ['GET', '/api/tickets', { query: { ticket_status_ids: 'a,b' } }],
      ['GET', '/api/tickets', { query: { cf_filters: '{"not":"a list"}' } }],
      ['GET', '/api/tickets', { query: { cf_filters: '[{"field_definition_id":"f","value":"x","op":"regex"}]' } }],
      ['GET', '/api/tickets', { query: { sla_nearing: 'any', sla_nearing_minutes: '-3' } }],
      ['GET', '/api/tickets/search', { query: { q: 'x'.repeat(201) } }],
      ['GET', '/api/tickets/search', { query: { q: 'x\u0000y\u0000z' } }],
      ['GET', '/api/tickets/report', { query: { created_after: 'yesterday' } }],
      ['GET', '/api/tickets/report', { query: { priority: '5' } }],
    ];
    for (const [method, path, options] of cases) {
      const res = await admin.call(method, path, options);
      assert.equal(res.status, 400, `${method} ${path} ${JSON.stringify(options)}`);
      assert.ok(res.body.message, `${method} ${path}`);
    }
    assert.equal((await admin.ok('GET', `/api/tickets/${id}`)).title, 'Target');
  });

  test('status changes are recorded in order with who made them, and stop the clocks', async () => {
    const created = await admin.ok('POST', '/api/tickets', { body: { title: 'Clocked', priority: 2 } });
    assert.equal(created.sla_policy_name, 'High priority');
    assert.equal(created.sla_response_status, 'running');
    assert.equal(created.sla_response_target_minutes, 60);
    const progressed = await admin.ok('PUT', `/api/tickets/${created.id}/status/${demoStatuses['In Progress']}`);
    assert.equal(progressed.ticket_status_name, 'In Progress');
    assert.equal(progressed.sla_response_status, 'met');
    assert.equal(progressed.sla_resolution_status, 'running');
    const resolved = await agent.ok('PUT', `/api/tickets/${created.id}`, { body: { status_id: demoStatuses.Resolved } });
    assert.equal(resolved.sla_resolution_status, 'met');
    assert.ok(resolved.sla_resolution_reached_at);
    const history = await admin.ok('GET', `/api/tickets/${created.id}/status-history`);
    assert.deepEqual(history.map((h) => [h.status_name, h.changed_by_name]), [
      ['Open', 'Ada Admin'],
      ['In Progress', 'Ada Admin'],
      ['Resolved', 'Alan Archer'],
    ]);
    const reopened = await admin.ok('PUT', `/api/tickets/${created.id}/status/${demoStatuses.Open}`);
    assert.equal(reopened.sla_resolution_reached_at, null);
    assert.equal(reopened.sla_resolution_status, 'running');
  });

  test('assignment: to members only, self-assignment, and the caller\'s lists follow', async () => {
    const t = await admin.ok('POST', '/api/tickets', { body: { title: 'Who takes it' } });
    assert.equal((await agent.ok('POST', `/api/tickets/${t.id}/open`)).is_agent, true);
    const northwindOwner = (await northwind.ok('GET', `/api/tickets/${northwindTicket.id}`)).created_by;
    assert.equal((await admin.call('PUT', `/api/tickets/${t.id}/assign/${northwindOwner}`)).status, 404);
    const taken = await agent.ok('POST', `/api/tickets/${t.id}/assign-self`);
    assert.equal(taken.assigned_agent_name, 'Alan Archer');
    assert.equal((await agent.ok('POST', `/api/tickets/${t.id}/open`)).is_agent, false);
    const mine = await allPages(agent, '/api/tickets', { filter_type: 'my_tickets' });
    assert.ok(mine.some((x) => x.id === t.id));
    assert.ok((await allPages(agent, '/api/tickets', { filter_type: 'participant_tickets' })).some((x) => x.id === t.id));
    const cleared = await admin.ok('PUT', `/api/tickets/${t.id}`, { body: { assigned_agent_id: null } });
    assert.equal(cleared.assigned_agent_id, null);
    assert.ok(!(await allPages(agent, '/api/tickets', { filter_type: 'my_tickets' })).some((x) => x.id === t.id));
  });

  test('reading a ticket clears its unread count for the reader only', async () => {
    const unread = await agent.ok('GET', '/api/tickets/unread', { query: { limit: '100' } });
    assert.ok(unread.items.length > 0, 'the demo data has unread conversations');
    const target = unread.items[0];
    assert.ok(target.unread_count > 0);
    const before = await admin.ok('GET', `/api/tickets/${target.id}`);
    await agent.ok('PUT', `/api/tickets/${target.id}/read`);
    assert.equal((await agent.ok('GET', `/api/tickets/${target.id}`)).unread_count, 0);
    const after = await agent.ok('GET', '/api/tickets/unread', { query: { limit: '100' } });
    assert.equal(after.pagination.total, unread.pagination.total - 1);
    assert.ok(!after.items.some((x) => x.id === target.id));
    assert.equal((await admin.ok('GET', `/api/tickets/${target.id}`)).unread_count, before.unread_count);
  });

  test('directory tickets and creation from a contact or customer organization page', async () => {
    const contact = (await admin.ok('GET', '/api/contacts', { query: { types: '0', limit: '1' } })).items[0];
    const customer = (await admin.ok('GET', '/api/contacts', { query: { types: '1', limit: '1' } })).items[0];
    const fromContact = await admin.ok('POST', `/api/tickets/contact/${contact.id}`, { body: { title: 'From contact', priority: 0, customer_id: customer.id } });
    assert.equal(fromContact.contact_name, contact.display_name);
    assert.equal(fromContact.customer_name, customer.display_name);
    const fromCustomer = await admin.ok('POST', `/api/tickets/contact/${customer.id}`, { body: { title: 'From customer' } });
    assert.equal(fromCustomer.contact_id, null);
    assert.equal(fromCustomer.customer_id, customer.id);
    const ofContact = await allPages(admin, `/api/tickets/contact/${contact.id}`);
    assert.ok(ofContact.some((t) => t.id === fromContact.id));
    assert.ok(ofContact.every((t) => t.contact_id === contact.id));
    const ofCustomer = await allPages(admin, `/api/tickets/organization/${customer.id}`);
    assert.ok(ofCustomer.some((t) => t.id === fromCustomer.id) && ofCustomer.some((t) => t.id === fromContact.id));
    assert.ok(ofCustomer.every((t) => t.customer_id === customer.id));
    assert.equal((await admin.call('GET', `/api/tickets/organization/${contact.id}`)).status, 404);
    const byName = await admin.ok('GET', '/api/tickets/search', { query: { q: contact.display_name, limit: '100' } });
    assert.ok(byName.items.some((t) => t.id === fromContact.id));
  });

  test('breached and nearing filters agree with the clocks the records carry', async () => {
    const all = await allPages(admin, '/api/tickets', { filter_type: 'open' });
    const breached = await allPages(admin, '/api/tickets', { filter_type: 'open', sla_breached: 'any' });
    const expected = all.filter((t) => t.sla_response_status === 'breached' || t.sla_resolution_status === 'breached');
    assert.ok(expected.length > 0, 'the demo data has breached tickets');
    assert.deepEqual(breached.map((t) => t.id), expected.map((t) => t.id));
    const nearing = await allPages(admin, '/api/tickets', { filter_type: 'open', sla_nearing: 'any', sla_nearing_minutes: '600' });
    const running = (s, target, elapsed) => s === 'running' && target - elapsed <= 600;
    const soon = all.filter((t) => running(t.sla_response_status, t.sla_response_target_minutes, t.sla_response_elapsed_minutes) || running(t.sla_resolution_status, t.sla_resolution_target_minutes, t.sla_resolution_elapsed_minutes));
    assert.deepEqual(nearing.map((t) => t.id), soon.map((t) => t.id));
  });

  test('the report filters by agent, priority and creation time', async () => {
    const agentId = (await agent.ok('GET', `/api/tickets/${(await agent.ok('POST', '/api/tickets', { body: { title: 'Reported', priority: 3 } })).id}`)).created_by;
    const rows = (await admin.ok('GET', '/api/tickets/report', { query: { priority: '3', created_after: new Date(Date.now() - 3600e3).toISOString() } })).items;
    assert.ok(rows.some((r) => r.title === 'Reported'));
    assert.ok(rows.every((r) => r.priority === 3 && Date.parse(r.created_at) >= Date.now() - 3600e3 - 1000));
    assert.ok(rows.every((r) => typeof r.sla_policy_breached === 'boolean'));
    const future = await admin.ok('GET', '/api/tickets/report', { query: { created_after: '2999-01-01' } });
    assert.deepEqual(future.items, []);
    const byAgent = (await admin.ok('GET', '/api/tickets/report', { query: { assigned_agent_id: agentId, limit: '100' } })).items;
    assert.ok(byAgent.every((r) => r.assigned_agent_id === agentId));
  });

  test('every change is recorded as an event with the next sequence number of its workspace', async () => {
    const t = await northwind.ok('POST', '/api/tickets', { body: { title: 'Evented' } });
    const statuses = await statusIds(northwind);
    await northwind.ok('PUT', `/api/tickets/${t.id}/status/${statuses['In Progress']}`);
    await northwind.ok('POST', `/api/tickets/${t.id}/assign-self`);
    await northwind.ok('PUT', `/api/tickets/${t.id}`, { body: { title: 'Evented again' } });
    const rows = await server.rows(`SELECT seq, type, data FROM events WHERE workspace_id = '${northwind.workspaceId}' ORDER BY seq`);
    const seqs = rows.map((r) => r.seq);
    assert.deepEqual(seqs, Array.from({ length: seqs.length }, (_, i) => seqs[0] + i), 'no gaps');
    // The conversation's own record of the change (SYSTEM_MESSAGE) is not a ticket event.
    const mine = rows.filter((r) => r.type !== 'SYSTEM_MESSAGE' && (JSON.parse(r.data).id === t.id || JSON.parse(r.data).ticket_id === t.id));
    assert.deepEqual(mine.map((r) => r.type), ['NEW_TICKET', 'TICKET_STATUS', 'TICKET_ASSIGNED', 'TICKET_UPDATED']);
    const status = JSON.parse(mine[1].data);
    assert.equal(status.previous_status_name, 'Open');
    assert.equal(status.ticket_status_name, 'In Progress');
    assert.equal(status.changed_by_name, 'Nora Winters');
  });
});
