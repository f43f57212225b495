// Statuses, SLA policies and ticket settings against the real service: the order stays a total
// order 1..n under concurrent writes, a status in use is not deleted without moving its tickets,
// bad targets are refused, and SLA clocks count only business hours in the workspace's zone.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';

const NO_SUCH_ID = '00000000-0000-4000-8000-000000000000';
const weekdays = [1, 2, 3, 4, 5].map((day) => ({ day, start: '09:00', end: '17:00' }));

async function statuses(client) {
  const data = await client.ok('GET', '/api/ticket-status', { query: { limit: '200' } });
  return data.items;
}

function assertTotalOrder(items) {
  assert.deepEqual(items.map((s) => s.order_number), items.map((_, i) => i + 1), JSON.stringify(items.map((s) => [s.name, s.order_number])));
}

describe('ticket statuses', () => {
  let server;
  let admin;
  let agent;
  let northwind;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  });
  after(() => server?.stop());

  test('create at an order number shifts the others down; get, update and the list agree', async () => {
    const made = await admin.ok('POST', '/api/ticket-status/create', { body: { name: 'Awaiting Parts', order_number: 2, system_status: 1 } });
    assert.equal(made.order_number, 2);
    assert.equal(made.status_name, 'In Progress');
    const items = await statuses(admin);
    assertTotalOrder(items);
    assert.deepEqual(items.slice(0, 3).map((s) => s.name), ['Open', 'Awaiting Parts', 'In Progress']);

    const got = await admin.ok('GET', `/api/ticket-status/${made.id}`);
    assert.equal(got.name, 'Awaiting Parts');
    // A form sends its choices as text.
    const moved = await admin.ok('PUT', `/api/ticket-status/${made.id}`, { body: { name: 'Awaiting Parts', order_number: '4', system_status: '1', entry_status: 0 } });
    assert.equal(moved.order_number, 4);
    const after = await statuses(admin);
    assertTotalOrder(after);
    assert.equal(after[3].id, made.id);
  });

  test('bad names, order numbers and categories are refused with 400', async () => {
    const cases = [
      [{ name: '', order_number: 1, system_status: 0 }, /Name is required/],
      [{ name: '   ', order_number: 1, system_status: 0 }, /Name is required/],
      [{ name: 'x'.repeat(300), order_number: 1, system_status: 0 }, /limited to 100/],
      [{ name: 'Zero', order_number: 0, system_status: 0 }, /1 or higher/],
      [{ name: 'Fraction', order_number: 1.5, system_status: 0 }, /1 or higher/],
      [{ name: 'No category', order_number: 1 }, /Status is required/],
      [{ name: 'Bad category', order_number: 1, system_status: 7 }, /system_status/],
    ];
    const before = await statuses(admin);
    for (const [body, message] of cases) {
      const res = await admin.post('/api/ticket-status/create', body);
      assert.equal(res.status, 400, JSON.stringify(body));
      assert.match(res.body.message, message);
    }
    assert.equal((await statuses(admin)).length, before.length);
  });

  test('a name with markup is kept as plain text; a duplicate name is refused', async () => {
    const name = '<img src=x onerror=alert(1)> Escalated';
    const made = await admin.ok('POST', '/api/ticket-status/create', { body: { name, order_number: 99, system_status: 1 } });
    assert.equal(made.name, name);
    assert.equal(made.order_number, (await statuses(admin)).length, 'a number past the end goes last');
    const again = await admin.post('/api/ticket-status/create', { name: name.toUpperCase(), order_number: 1, system_status: 1 });
    assert.equal(again.status, 409);
  });

  test('concurrent creations and moves keep one total order without duplicates', async () => {
    const made = await Promise.all(
      Array.from({ length: 12 }, (_, i) => admin.post('/api/ticket-status/create', { name: `Burst ${i}`, order_number: 1 + (i % 3), system_status: 1 })),
    );
    assert.deepEqual(made.map((m) => m.status), Array(12).fill(201));
    const ids = made.map((m) => m.body.data.id);
    const moves = await Promise.all(ids.map((id, i) => admin.put(`/api/ticket-status/${id}`, { order_number: 1 + ((i * 5) % 9) })));
    assert.deepEqual(moves.map((m) => m.status), Array(12).fill(200));
    const items = await statuses(admin);
    assertTotalOrder(items);
    assert.equal(new Set(items.map((s) => s.id)).size, items.length);
    await Promise.all(ids.map((id) => admin.call('DELETE', `/api/ticket-status/${id}`)));
    assertTotalOrder(await statuses(admin));
  });

  test('a status in use answers 409 with its ticket count, and moving its tickets lets it go', async () => {
    const ids = await statusIds(admin);
    const parked = await admin.ok('POST', '/api/ticket-status/create', { body: { name: 'Parked', order_number: 3, system_status: 2 } });
    const tickets = await Promise.all([1, 2, 3].map((i) => admin.ok('POST', '/api/tickets', { body: { title: `Parked ${i}`, priority: 1, ticket_status_id: parked.id } })));
    const refused = await admin.call('DELETE', `/api/ticket-status/${parked.id}`);
    assert.equal(refused.status, 409);
    assert.equal(refused.body.data.ticket_count, 3);
    assert.match(refused.body.message, /3 tickets/);
    assert.equal((await admin.ok('GET', `/api/tickets/${tickets[0].id}`)).ticket_status_id, parked.id, 'nothing moved');

    const self = await admin.call('DELETE', `/api/ticket-status/${parked.id}`, { query: { move_to: parked.id } });
    assert.equal(self.status, 400);
    const gone = await admin.ok('DELETE', `/api/ticket-status/${parked.id}`, { query: { move_to: ids.Open } });
    assert.equal(gone.moved_tickets, 3);
    for (const t of tickets) {
      const now = await admin.ok('GET', `/api/tickets/${t.id}`);
      assert.equal(now.ticket_status_id, ids.Open);
      const history = await admin.ok('GET', `/api/tickets/${t.id}/status-history`);
      assert.ok(history.some((h) => h.ticket_status_id === ids.Open));
    }
    assert.equal((await admin.get(`/api/ticket-status/${parked.id}`)).status, 404);
    assertTotalOrder(await statuses(admin));
  });

  test('the last status of category Open can be neither deleted nor moved to another category', async () => {
    const { Open } = await statusIds(northwind);
    assert.equal((await northwind.call('DELETE', `/api/ticket-status/${Open}`, { query: { move_to: NO_SUCH_ID } })).status, 409);
    assert.equal((await northwind.put(`/api/ticket-status/${Open}`, { system_status: 1 })).status, 409);
  });

  test('another workspace\'s status is never shown, changed or deleted, and agents cannot write', async () => {
    const { Open } = await statusIds(northwind);
    for (const [method, body] of [['GET'], ['PUT', { name: 'Taken' }], ['DELETE']]) {
      const res = await admin.call(method, `/api/ticket-status/${Open}`, { body });
      assert.equal(res.status, 404, method);
    }
    assert.equal((await agent.post('/api/ticket-status/create', { name: 'Agent made', order_number: 1, system_status: 0 })).status, 403);
    const ids = await statusIds(admin);
    assert.equal((await agent.put(`/api/ticket-status/${ids.Closed}`, { name: 'Renamed' })).status, 403);
    assert.equal((await agent.get('/api/ticket-status')).status, 200);
  });
});

describe('SLA policies and ticket settings', () => {
  let server;
  let admin;
  let agent;
  let northwind;

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    northwind = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
  });
  after(() => server?.stop());

  const policy = (over = {}) => ({ name: 'Gold', priority: 2, response_time: 120, resolution_time: 480, warn_before_minutes: 30, only_in_business_hours: false, ...over });

  test('create, read, update and delete a policy; the list carries it', async () => {
    const made = await admin.ok('POST', '/api/sla-policies', { body: policy() });
    assert.equal(made.response_time, 120);
    assert.ok((await admin.ok('GET', '/api/sla-policies')).some((p) => p.id === made.id));
    const updated = await admin.ok('PUT', `/api/sla-policies/${made.id}`, { body: policy({ name: 'Gold+', response_time: 90 }) });
    assert.equal(updated.name, 'Gold+');
    assert.equal((await admin.ok('GET', `/api/sla-policies/${made.id}`)).response_time, 90);
    await admin.ok('DELETE', `/api/sla-policies/${made.id}`);
    assert.equal((await admin.get(`/api/sla-policies/${made.id}`)).status, 404);
  });

  test('zero, negative and malformed targets are refused with 400', async () => {
    const bad = [
      { response_time: 0 }, { response_time: -5 }, { resolution_time: 0 }, { resolution_time: -1 },
      { response_time: 'soon' }, { priority: 4 }, { priority: undefined }, { name: '' }, { warn_before_minutes: 0 },
      { only_in_business_hours: 'yes' },
    ];
    const count = (await admin.ok('GET', '/api/sla-policies')).length;
    for (const over of bad) {
      const res = await admin.post('/api/sla-policies', policy(over));
      assert.equal(res.status, 400, JSON.stringify(over));
    }
    assert.equal((await admin.ok('GET', '/api/sla-policies')).length, count);
  });

  test('another workspace\'s policy is refused; agents read but cannot write', async () => {
    const theirs = await northwind.ok('POST', '/api/sla-policies', { body: policy() });
    for (const [method, body] of [['GET'], ['PUT', policy()], ['DELETE']]) {
      assert.equal((await admin.call(method, `/api/sla-policies/${theirs.id}`, { body })).status, 404, method);
    }
    assert.equal((await agent.get('/api/sla-policies')).status, 200);
    assert.equal((await agent.post('/api/sla-policies', policy())).status, 403);
  });

  test('ticket settings: defaults, partial saves, and references checked against the workspace', async () => {
    const initial = await admin.ok('GET', '/api/ticket-settings');
    assert.equal(initial.show_open_confirmation, true);
    assert.equal(initial.assign_status_id, null);
    assert.deepEqual(initial.auto_participant_ids, []);
    assert.equal(initial.time_zone, 'UTC');
    assert.deepEqual(initial.business_hours, weekdays);

    const ids = await statusIds(admin);
    await admin.ok('PUT', '/api/ticket-settings', { body: { show_open_confirmation: false } });
    await admin.ok('PUT', '/api/ticket-settings', { body: { assign_status_id: ids['In Progress'] } });
    const saved = await admin.ok('GET', '/api/ticket-settings');
    assert.equal(saved.show_open_confirmation, false);
    assert.equal(saved.assign_status_id, ids['In Progress']);
    await admin.ok('PUT', '/api/ticket-settings', { body: { assign_status_id: null } });
    assert.equal((await admin.ok('GET', '/api/ticket-settings')).assign_status_id, null);

    const foreign = await statusIds(northwind);
    const refusals = [
      { assign_status_id: foreign.Open }, { auto_participant_ids: [NO_SUCH_ID] }, { show_open_confirmation: 'no' },
      { time_zone: 'Mars/Olympus' }, { business_hours: [] }, { business_hours: [{ day: 1, start: '17:00', end: '09:00' }] },
      { business_hours: [{ day: 8, start: '09:00', end: '10:00' }] },
      { business_hours: [{ day: 1, start: '09:00', end: '12:00' }, { day: 1, start: '11:00', end: '13:00' }] }, {},
    ];
    for (const body of refusals) assert.equal((await admin.put('/api/ticket-settings', body)).status, 400, JSON.stringify(body));
    assert.equal((await agent.put('/api/ticket-settings', { show_open_confirmation: true })).status, 403);
  });

  // Europe/Berlin, Monday to Friday 09:00-17:00. 2026-03-02 is a Monday; summer time starts on
  // 2026-03-29 and ends on 2026-10-25.
  const clockTable = [
    ['inside hours', '2026-03-02T09:00:00Z', 60, '2026-03-02T10:00:00Z'],
    ['runs past closing into the next morning', '2026-03-02T15:30:00Z', 60, '2026-03-03T08:30:00Z'],
    ['starts before opening', '2026-03-02T06:00:00Z', 30, '2026-03-02T08:30:00Z'],
    ['starts at night, runs the next day', '2026-03-02T22:00:00Z', 120, '2026-03-03T10:00:00Z'],
    ['across a weekend', '2026-03-06T15:00:00Z', 120, '2026-03-09T09:00:00Z'],
    ['opened on a Sunday', '2026-03-08T12:00:00Z', 60, '2026-03-09T09:00:00Z'],
    ['across the spring DST change', '2026-03-27T15:00:00Z', 120, '2026-03-30T08:00:00Z'],
    ['across the autumn DST change', '2026-10-23T14:00:00Z', 120, '2026-10-26T09:00:00Z'],
    ['a full working week', '2026-03-02T08:00:00Z', 5 * 480, '2026-03-06T16:00:00Z'],
  ];

  test('business-hours clock table (Europe/Berlin)', async () => {
    await admin.ok('PUT', '/api/ticket-settings', { body: { time_zone: 'Europe/Berlin', business_hours: weekdays } });
    for (const [name, from, minutes, due] of clockTable) {
      const p = await admin.ok('POST', '/api/sla-policies', { body: policy({ name, response_time: minutes, resolution_time: minutes, only_in_business_hours: true }) });
      const got = await admin.ok('GET', `/api/sla-policies/${p.id}/due`, { query: { from } });
      assert.equal(got.response_due_at, due, name);
      await admin.ok('DELETE', `/api/sla-policies/${p.id}`);
    }
    const plain = await admin.ok('POST', '/api/sla-policies', { body: policy({ response_time: 120, only_in_business_hours: false }) });
    const got = await admin.ok('GET', `/api/sla-policies/${plain.id}/due`, { query: { from: '2026-03-06T15:00:00Z' } });
    assert.equal(got.response_due_at, '2026-03-06T17:00:00Z', 'a policy without business hours runs around the clock');
    await admin.ok('DELETE', `/api/sla-policies/${plain.id}`);
  });

  test('a new ticket under a business-hours policy does not count closed hours', async () => {
    // One short opening three days from now: the clock is closed for days, so a 30-minute
    // response is nowhere near running out, while the same target around the clock is.
    const day = (new Date().getUTCDay() + 3) % 7;
    await admin.ok('PUT', '/api/ticket-settings', { body: { time_zone: 'UTC', business_hours: [{ day, start: '10:00', end: '11:00' }] } });
    const policies = await admin.ok('GET', '/api/sla-policies');
    const low = policies.find((p) => p.priority === 0);
    await admin.ok('PUT', `/api/sla-policies/${low.id}`, { body: { ...low, response_time: 30, only_in_business_hours: true } });
    const held = await admin.ok('POST', '/api/tickets', { body: { title: 'Closed hours', priority: 0 } });
    await admin.ok('PUT', `/api/sla-policies/${low.id}`, { body: { ...low, response_time: 30, only_in_business_hours: false } });
    const plain = await admin.ok('POST', '/api/tickets', { body: { title: 'Around the clock', priority: 0 } });

    for (const t of [held, plain]) {
      assert.equal(t.sla_response_status, 'running');
      assert.equal(t.sla_response_target_minutes, 30);
    }
    const nearing = await admin.ok('GET', '/api/tickets', { query: { filter_type: 'all', sla_nearing: '1', sla_nearing_minutes: '60', limit: '100' } });
    const ids = nearing.items.map((t) => t.id);
    assert.ok(ids.includes(plain.id));
    assert.ok(!ids.includes(held.id));
  });
});
