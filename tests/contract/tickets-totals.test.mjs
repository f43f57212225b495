// List totals and counts against the records themselves, after the writes that move a ticket
// between lists (re-prioritising, reassigning, unassigning, changing status), and the totals of
// lists chosen from a set of ids (search, unread) across their pages.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { allPages, statusIds, workspaceClient } from '../lib/tickets.mjs';
import { startServer } from '../lib/server.mjs';

const active = (t) => t.system_status < 3;
// filter type → [counts key, which records belong]
const byRecord = (me) => ({
  all: ['all_tickets', () => true],
  open: ['all_active', active],
  open_status: ['open', (t) => t.system_status === 0],
  new: ['new', (t) => active(t) && t.assigned_agent_id === null],
  my_tickets: ['my_tickets', (t) => t.assigned_agent_id === me],
  pending: ['pending', (t) => t.system_status === 1 || t.system_status === 2],
  high: ['high', (t) => active(t) && t.priority === 2],
  urgent: ['urgent', (t) => active(t) && t.priority === 3],
  resolved: ['resolved', (t) => t.system_status === 3],
  closed: ['closed', (t) => t.system_status === 4],
  waiting_customer: ['waiting_customer', (t) => t.system_status === 2],
});

describe('list totals follow the records', () => {
  let server;
  let admin;
  let agent;
  let statuses;
  const userIds = new Map();

  before(async () => {
    server = await startServer();
    admin = await workspaceClient(server, { login: 'admin@demo.test', nick: 'demo' });
    agent = await workspaceClient(server, { login: 'agent1@demo.test', nick: 'demo' });
    statuses = await statusIds(admin);
    for (const client of [admin, agent]) {
      userIds.set(client, (await client.ok('POST', '/api/tickets', { body: { title: 'Made by me' } })).created_by);
    }
  });
  after(() => server?.stop());

  const agreeWithRecords = async (client, label) => {
    const records = await allPages(client, '/api/tickets', { filter_type: 'all' });
    const me = userIds.get(client);
    const counts = await client.ok('GET', '/api/tickets/counts');
    for (const [filter_type, [key, belongs]] of Object.entries(byRecord(me))) {
      const expected = records.filter(belongs).length;
      const listed = await client.ok('GET', '/api/tickets', { query: { filter_type, limit: '1' } });
      assert.equal(listed.pagination.total, expected, `${label}: ${filter_type} total`);
      assert.equal(counts[key], expected, `${label}: ${filter_type} count`);
    }
  };

  test('counts and totals after each kind of move between lists', async () => {
    const agentId = userIds.get(agent);
    const t = await admin.ok('POST', '/api/tickets', { body: { title: 'Moving ticket', priority: 0 } });
    const moves = [
      ['created', null],
      ['re-prioritised to urgent', { priority: 3 }],
      ['assigned to the agent', { assigned_agent_id: agentId }],
      ['re-prioritised to high', { priority: 2 }],
      ['moved to waiting', { status_id: statuses['Waiting for Customer'] }],
      ['reassigned to nobody', { assigned_agent_id: null }],
      ['resolved', { status_id: statuses.Resolved }],
      ['reopened', { status_id: statuses.Open }],
    ];
    for (const [label, body] of moves) {
      if (body) await admin.ok('PUT', `/api/tickets/${t.id}`, { body });
      await agreeWithRecords(admin, `admin, ${label}`);
      await agreeWithRecords(agent, `agent, ${label}`);
    }
  });

  test('dashboard figures equal the records', async () => {
    for (const client of [admin, agent]) {
      const records = await allPages(client, '/api/tickets', { filter_type: 'all' });
      const me = userIds.get(client);
      const n = (belongs) => records.filter(belongs).length;
      const mine = (t) => t.assigned_agent_id === me;
      const running = (s, target, elapsed) => s === 'running' && target - elapsed <= 60;
      const d = await client.ok('GET', '/api/dashboard');
      assert.deepEqual(
        [d.stats.total, d.stats.open, d.stats.pending, d.stats.closed],
        [records.length, n((t) => t.system_status === 0), n((t) => [1, 2].includes(t.system_status)), n((t) => t.system_status >= 3)],
      );
      assert.deepEqual(d.my_work, { assigned_to_me: n((t) => mine(t) && active(t)), unread: n((t) => mine(t) && active(t) && t.unread_count > 0) });
      assert.equal(d.summary.my_tickets, n(mine));
      assert.equal(d.summary.unread_tickets, n((t) => t.unread_count > 0));
      assert.ok(d.summary.unread_tickets > 0, 'the demo data has unread conversations');
      assert.equal(d.need_attention.high_priority, n((t) => active(t) && t.priority >= 2));
      const soon = (t) => running(t.sla_response_status, t.sla_response_target_minutes, t.sla_response_elapsed_minutes) ||
        running(t.sla_resolution_status, t.sla_resolution_target_minutes, t.sla_resolution_elapsed_minutes);
      assert.equal(d.need_attention.sla_nearing_breach, n((t) => active(t) && soon(t)));
    }
  });

  const pagesAgree = async (path, query) => {
    const whole = await allPages(admin, path, query);
    assert.ok(whole.length > 3, `${path} ${JSON.stringify(query)} has enough rows to page`);
    const seen = [];
    for (let page = 1; ; page++) {
      const data = await admin.ok('GET', path, { query: { ...query, page: String(page), limit: '3' } });
      assert.equal(data.pagination.total, whole.length, `page ${page}`);
      if (data.items.length === 0) {
        assert.equal(page, Math.ceil(whole.length / 3) + 1, 'only the page after the last is empty');
        break;
      }
      seen.push(...data.items.map((x) => x.id));
    }
    assert.deepEqual(seen, whole.map((x) => x.id));
    const times = whole.map((x) => Date.parse(x.activity_at));
    assert.ok(times.every((t, i) => i === 0 || t <= times[i - 1]), 'newest activity first');
    const far = await admin.ok('GET', path, { query: { ...query, page: '999', limit: '3' } });
    assert.deepEqual([far.items, far.pagination.total], [[], whole.length]);
  };

  test('search and unread lists: newest first, the same total on every page and past the end', async () => {
    await pagesAgree('/api/tickets/search', { q: 'TKT-', filter_type: 'all' });
    await pagesAgree('/api/tickets/unread', {});
    await pagesAgree('/api/tickets', { filter_type: 'unread' });
  });
});
