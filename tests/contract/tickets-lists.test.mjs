// Ticket lists on a fixed fixture built through the API in the northwind workspace, which starts
// without tickets: filter types, extra filters, counts, paging and search.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startServer } from '../lib/server.mjs';
import { statusIds, workspaceClient } from '../lib/tickets.mjs';

// name → [title, priority, status, assigned to the caller]
const FIXTURE = {
  A: ['Printer offline', 0, 'Open', false],
  B: ['Refund 50% off', 2, 'Open', true],
  C: ['Login_error on portal', 3, 'In Progress', true],
  D: ['He said "hello" twice', 1, 'Waiting for Customer', false],
  E: ['Счёт не пришёл', 2, 'Resolved', false],
  F: ['Old request', 0, 'Closed', false],
  G: ['Plain a_b case', 3, 'Open', false],
};

describe('ticket lists on a fixed fixture', () => {
  let server;
  let owner;
  let statuses;
  const ids = {};
  // Newest first: the fixture is created in order A..G, so later letters come first.
  const expect = (letters) => [...letters].sort().reverse().map((l) => ids[l]);
  const listed = async (query, path = '/api/tickets') => {
    const data = await owner.ok('GET', path, { query: { limit: '100', ...query } });
    return data.items.map((t) => t.id);
  };

  before(async () => {
    server = await startServer();
    owner = await workspaceClient(server, { login: 'owner@northwind.test', nick: 'northwind' });
    statuses = await statusIds(owner);
    for (const [letter, [title, priority, status, mine]] of Object.entries(FIXTURE)) {
      const created = await owner.ok('POST', '/api/tickets', { body: { title, description: '', priority, ticket_status_id: statuses.Open, ticket_number: '' } });
      ids[letter] = created.id;
      if (status !== 'Open') await owner.ok('PUT', `/api/tickets/${created.id}/status/${statuses[status]}`);
      if (mine) await owner.ok('POST', `/api/tickets/${created.id}/assign-self`);
    }
  });
  after(() => server?.stop());

  const filterTypes = [
    ['my_tickets', 'BC'],
    ['participant_tickets', 'BC'],
    ['new', 'ADG'],
    ['open_status', 'ABG'],
    ['open', 'ABCDG'],
    ['all', 'ABCDEFG'],
    ['unread', ''],
    ['recently', 'ABCDEFG'],
    ['pending', 'CD'],
    ['high', 'B'],
    ['urgent', 'CG'],
    ['resolved', 'E'],
    ['closed', 'F'],
    ['waiting_customer', 'D'],
  ];

  test('each filter type selects its tickets, newest first', async () => {
    for (const [filter_type, letters] of filterTypes) {
      assert.deepEqual(await listed({ filter_type, sort_by: 'last_message_at', sort_order: 'desc' }), expect(letters), filter_type);
    }
  });

  test('the status list counts the tickets in each status', async () => {
    const listed = (await owner.ok('GET', '/api/ticket-status/filter', { query: { page: '1', limit: '10' } })).items;
    assert.deepEqual(listed.map((s) => [s.name, s.system_status, s.status_name, s.ticket_count]), [
      ['Open', 0, 'Open', 3],
      ['In Progress', 1, 'In Progress', 1],
      ['Waiting for Customer', 2, 'Waiting for Customer', 1],
      ['Resolved', 3, 'Resolved', 1],
      ['Closed', 4, 'Closed', 1],
    ]);
    for (const [limit, status] of [['500', 200], ['501', 400], ['0', 400]]) {
      assert.equal((await owner.get('/api/ticket-status', { limit })).status, status, limit);
    }
  });

  test('counts agree with every list', async () => {
    const counts = await owner.ok('GET', '/api/tickets/counts');
    const keys = { open_status: 'open', open: 'all_active', all: 'all_tickets', new: 'new' };
    for (const [filter_type, letters] of filterTypes) {
      assert.equal(counts[keys[filter_type] ?? filter_type], letters.length, filter_type);
    }
  });

  test('extra filters narrow the filter type', async () => {
    const me = (await owner.ok('GET', `/api/tickets/${ids.B}`)).assigned_agent_id;
    const cases = [
      [{ filter_type: 'all', system_status: '0' }, 'ABG'],
      [{ filter_type: 'all', system_status: '4' }, 'F'],
      [{ filter_type: 'all', ticket_status_ids: `${statuses.Resolved},${statuses.Closed}` }, 'EF'],
      [{ filter_type: 'all', ticket_status_ids: ` ${statuses['In Progress']} ,` }, 'C'],
      [{ filter_type: 'open', assigned_agent_id: me }, 'BC'],
      [{ filter_type: 'new', assigned_agent_id: me }, ''],
      [{ filter_type: 'open', participant_only: 'true' }, 'BC'],
      [{ filter_type: 'all', participant_only: 'false' }, 'ABCDEFG'],
      [{ filter_type: 'urgent', system_status: '1' }, 'C'],
      // The workspace has no SLA policies, so nothing is on a clock.
      [{ filter_type: 'all', sla_breached: 'any' }, ''],
      [{ filter_type: 'all', sla_nearing: 'any', sla_nearing_minutes: '100000' }, ''],
      [{ filter_type: 'all', sla_policy_id: '00000000-0000-4000-8000-000000000000' }, ''],
      [{ filter_type: 'all', cf_filters: JSON.stringify([{ field_definition_id: 'f1', value: 'x', op: 'eq' }]) }, ''],
      // Empty values are the same as absent keys.
      [{ filter_type: 'all', system_status: '', ticket_status_ids: '', cf_filters: '', sla_breached: '' }, 'ABCDEFG'],
    ];
    for (const [query, letters] of cases) {
      assert.deepEqual(await listed(query), expect(letters), JSON.stringify(query));
    }
  });

  test('paging edges', async () => {
    const page = async (query) => owner.get('/api/tickets', { filter_type: 'all', ...query });
    const last = await page({ page: '3', limit: '3' });
    assert.equal(last.status, 200);
    assert.deepEqual(last.body.data.items.map((t) => t.id), [ids.A]);
    assert.deepEqual(last.body.data.pagination, { page: 3, limit: 3, total: 7, totalPages: 3, total_pages: 3 });
    const past = await page({ page: '9', limit: '3' });
    assert.equal(past.status, 200);
    assert.deepEqual(past.body.data.items, []);
    assert.equal(past.body.data.pagination.total, 7);
    for (const [query, status] of [
      [{ limit: '0' }, 400],
      [{ limit: '-5' }, 400],
      [{ limit: '1000000' }, 400],
      [{ limit: '99999999999999999999' }, 400],
      [{ page: '0' }, 400],
      [{ page: '-1' }, 400],
      [{ page: 'two' }, 400],
      [{ limit: '100' }, 200],
    ]) {
      const res = await page(query);
      assert.equal(res.status, status, JSON.stringify(query));
      if (status === 400) assert.ok(res.body.message, JSON.stringify(query));
    }
  });

  test('search matches title and number literally, quotes, % and _ included', async () => {
    const number = (await owner.ok('GET', `/api/tickets/${ids.E}`)).ticket_number;
    const cases = [
      ['"hello"', 'D'],
      ['%', 'B'],
      ['50%', 'B'],
      ['_', 'CG'],
      ['a_b', 'G'],
      ['a%b', ''],
      ['Счёт', 'E'],
      ['пришёл', 'E'],
      ['printer', 'A'],
      [number, 'E'],
      ['TKT-', 'ABCDEFG'],
      ["'; DROP TABLE tickets; --", ''],
      ['\\', ''],
    ];
    for (const [q, letters] of cases) {
      assert.deepEqual(await listed({ q, filter_type: 'all' }, '/api/tickets/search'), expect(letters), q);
    }
    assert.deepEqual(await listed({ q: '_', filter_type: 'urgent' }, '/api/tickets/search'), expect('CG'));
    assert.deepEqual(await listed({ q: 'o', filter_type: 'closed' }, '/api/tickets/search'), expect('F'));
  });
});

describe('search by a contact or customer organization name', () => {
  let server;
  let admin;
  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
  });
  after(() => server?.stop());

  test('finds every ticket of the named contact or customer, with an exact total, in list order', async () => {
    const all = async (path, query = {}) => (await admin.ok('GET', path, { query: { limit: '100', ...query } })).items;
    for (const type of ['0', '1']) {
      const records = await all('/api/contacts', { types: type });
      const kind = type === '0' ? 'contact' : 'organization';
      let checked = false;
      for (const record of records) {
        const theirs = await all(`/api/tickets/${kind}/${record.id}`);
        if (theirs.length === 0 || record.display_name.length < 3) continue;
        const found = await admin.ok('GET', '/api/tickets/search', { query: { q: record.display_name, filter_type: 'all', limit: '100' } });
        const ids = found.items.map((t) => t.id);
        for (const t of theirs) assert.ok(ids.includes(t.id), `${record.display_name}: ${t.ticket_number} is found`);
        assert.equal(found.pagination.total, found.items.length);
        assert.notEqual(found.pagination.total_capped, true);
        const at = found.items.map((t) => Date.parse(t.activity_at));
        assert.deepEqual(at, [...at].sort((a, b) => b - a), 'newest activity first');
        checked = true;
        break;
      }
      assert.ok(checked, `the demo has a ${kind} with tickets`);
    }
  });
});
